-- GNRE revenue codes come from a generator, seeded past the highest code stored.
create generator GEN_GNRERECODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(RECODIGO), 0) from AFVC10GNRE into :m;
  execute statement 'alter sequence GEN_GNRERECODIGO restart with ' || :m;
end^
set term ; ^
commit;
