-- EPP guide numbers come from a generator, seeded past the highest number stored.
create generator GEN_EGCODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(EGCODIGO), 0) from ALFC26EG into :m;
  execute statement 'alter sequence GEN_EGCODIGO restart with ' || :m;
end^
set term ; ^
commit;
