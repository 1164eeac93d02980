-- Fiscal-book codes: book lines (ALFM2001.CODIGO) from GEN_FMCODIGO, documents
-- and items (ALFM20NF.FMNFCODIGO, ALFM20IT.FMITCODIGO) from GEN_FMITCODIGO, both
-- seeded past the highest code stored, so a database loaded with book rows never
-- hands out a code already used.
set term ^ ;
execute block as
  declare m integer;
  declare i integer;
begin
  select coalesce(max(CODIGO), 0) from ALFM2001 into :m;
  if (m > gen_id(GEN_FMCODIGO, 0)) then
    execute statement 'alter sequence GEN_FMCODIGO restart with ' || :m;
  select coalesce(max(FMNFCODIGO), 0) from ALFM20NF into :m;
  select coalesce(max(FMITCODIGO), 0) from ALFM20IT into :i;
  if (i > m) then m = i;
  if (m > gen_id(GEN_FMITCODIGO, 0)) then
    execute statement 'alter sequence GEN_FMITCODIGO restart with ' || :m;
end^
set term ; ^
commit;
