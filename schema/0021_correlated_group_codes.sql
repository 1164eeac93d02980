-- Correlated group codes come from a generator, seeded past the highest code stored.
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
  execute statement 'alter sequence GEN_LCRECODIGO restart with ' || :m;
end^
set term ; ^
commit;
