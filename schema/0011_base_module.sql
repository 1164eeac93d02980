-- Tables of the base module: per-company settings, locked periods and the audit log.

-- One value per company and key (see README, "Company settings").
create table AUGC02CF (
  PACODIGO smallint not null,
  CFCHAVE varchar(40) not null,
  CFVALOR varchar(200),
  constraint PK_AUGC02CF primary key (PACODIGO, CFCHAVE)
);

-- Periods closed to changes, per company and module ("CB" accounting, "LF" fiscal
-- books); an empty module closes the period to every module.
create table AUGC03BP (
  PACODIGO smallint not null,
  BPMODULO varchar(2) not null,
  BPDATAINICIAL date not null,
  BPDATAFINAL date not null,
  constraint PK_AUGC03BP primary key (PACODIGO, BPMODULO, BPDATAINICIAL)
);

-- Audit lines: who did what to which table, and when.
create table AUGC04LG (
  LGCODIGO bigint not null,
  LGUSUARIO varchar(63),
  LGACAO varchar(200),
  LGDETALHE varchar(1000),
  LGTABELA varchar(31),
  LGDATA date,
  LGHORA time,
  constraint PK_AUGC04LG primary key (LGCODIGO)
);
create index IX_AUGC04LG_TABELA on AUGC04LG (LGTABELA, LGDATA);
create generator GEN_LGCODIGO;

commit;
