-- DCTF record codes come from a generator, seeded past the highest code stored.
create generator GEN_EDCODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(EDCODIGO), 0) from ALFM22ED into :m;
  execute statement 'alter sequence GEN_EDCODIGO restart with ' || :m;
end^
set term ; ^
commit;
