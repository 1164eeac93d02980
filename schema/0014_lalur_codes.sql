-- LALUR entry codes, numbered over all companies, come from a generator seeded
-- past the highest code stored.
-- A generator already further on (codes handed out since) is left where it is,
-- so the script run again over a book holding its work moves nothing.
-- Earlier form: a45fc9b3506935e84f7b8fa20326508d7e980d5b
create generator GEN_LACODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(LACODIGO), 0) from ACBM30LA into :m;
  if (m > gen_id(GEN_LACODIGO, 0)) then
    execute statement 'alter sequence GEN_LACODIGO restart with ' || :m;
end^
set term ; ^
commit;
