-- Approximate-tax rate rows per branch (AFVC1201IBPT.IBPTCODIGO) take their codes
-- from a generator, seeded past the highest code stored, so that two users
-- importing at once never pick the same one.
-- A generator already further on (codes handed out since) is left where it is,
-- so the script run again over a book holding its work moves nothing.
-- Earlier name: 0040_ibpt_rate_codes.sql
-- Earlier form: 0e7a1fee2e7d6d44968c4b8b9292d8ba923d35bb
create generator GEN_IBPTCODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(IBPTCODIGO), 0) from AFVC1201IBPT into :m;
  if (m > gen_id(GEN_IBPTCODIGO, 0)) then
    execute statement 'alter sequence GEN_IBPTCODIGO restart with ' || :m;
end^
set term ; ^
commit;
