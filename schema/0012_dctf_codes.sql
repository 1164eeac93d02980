-- DCTF record codes come from a generator, seeded past the highest code stored.
-- A generator already further on (codes handed out since) is left where it is,
-- so the script run again over a book holding its work moves nothing.
-- Earlier form: 442630d815e0da6b9da0297ecbe63c7a116b1d8a
create generator GEN_EDCODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(EDCODIGO), 0) from ALFM22ED into :m;
  if (m > gen_id(GEN_EDCODIGO, 0)) then
    execute statement 'alter sequence GEN_EDCODIGO restart with ' || :m;
end^
set term ; ^
commit;
