-- The base module's calendar of state and municipal holidays, one row per date;
-- the national ones are known to the program. Empty until someone fills it.
create table AUGC06FE (
  FEDATA date not null,
  FEDESCRICAO varchar(60),
  constraint PK_AUGC06FE primary key (FEDATA)
);

commit;
