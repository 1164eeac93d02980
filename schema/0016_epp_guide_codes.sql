-- EPP guide numbers come from a generator, seeded past the highest number stored.
-- A generator already further on (codes handed out since) is left where it is,
-- so the script run again over a book holding its work moves nothing.
-- Earlier form: 90ce79cd805bb2bb4392c068cd446f5a11e006f8
create generator GEN_EGCODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(EGCODIGO), 0) from ALFC26EG into :m;
  if (m > gen_id(GEN_EGCODIGO, 0)) then
    execute statement 'alter sequence GEN_EGCODIGO restart with ' || :m;
end^
set term ; ^
commit;
