-- Approximate-tax rate rows per branch (AFVC1201IBPT.IBPTCODIGO) take their codes
-- from a generator, seeded past the highest code stored, so that two users
-- importing at once never pick the same one.
create generator GEN_IBPTCODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(IBPTCODIGO), 0) from AFVC1201IBPT into :m;
  execute statement 'alter sequence GEN_IBPTCODIGO restart with ' || :m;
end^
set term ; ^
commit;
