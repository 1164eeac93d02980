-- Cash movement keys (ACXM9201.CONTROLE) come from a generator, seeded past the
-- highest key stored. A movement made without its counterpart keeps the other
-- account in XMCONTADESTINO.
-- A generator already further on (codes handed out since) is left where it is,
-- so the script run again over a book holding its work moves nothing.
-- Earlier form: 69cee066536a482325d6e00097dce3a0f7d613c9
create generator GEN_XMCONTROLE;
alter table ACXM9201 add XMCONTADESTINO varchar(6);
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(CONTROLE), 0) from ACXM9201 into :m;
  if (m > gen_id(GEN_XMCONTROLE, 0)) then
    execute statement 'alter sequence GEN_XMCONTROLE restart with ' || :m;
end^
set term ; ^
commit;
