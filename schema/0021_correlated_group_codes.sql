-- Correlated group codes come from a generator, seeded past the highest code stored.
-- A generator already further on (codes handed out since) is left where it is,
-- so the script run again over a book holding its work moves nothing.
-- Earlier name: 0040_correlated_group_codes.sql
-- Earlier form: a9470d1b7982b653a11a9edcda999371c3170f64
create generator GEN_LCRECODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
  declare l integer;
begin
  select coalesce(max(LCRECODIGO), 0) from ACBM19LCRE into :m;
  select coalesce(max(LCRECODIGO), 0) from ACBM19LC into :l;
  if (l > m) then m = l;
  if (m > gen_id(GEN_LCRECODIGO, 0)) then
    execute statement 'alter sequence GEN_LCRECODIGO restart with ' || :m;
end^
set term ; ^
commit;
