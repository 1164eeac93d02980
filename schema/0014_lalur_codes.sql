-- LALUR entry codes, numbered over all companies, come from a generator seeded
-- past the highest code stored.
create generator GEN_LACODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(LACODIGO), 0) from ACBM30LA into :m;
  execute statement 'alter sequence GEN_LACODIGO restart with ' || :m;
end^
set term ; ^
commit;
