-- GNRE revenue codes come from a generator, seeded past the highest code stored.
-- A generator already further on (codes handed out since) is left where it is,
-- so the script run again over a book holding its work moves nothing.
-- Earlier form: b96992a5d8376606d1a74d50510d9337287b1652
create generator GEN_GNRERECODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(RECODIGO), 0) from AFVC10GNRE into :m;
  if (m > gen_id(GEN_GNRERECODIGO, 0)) then
    execute statement 'alter sequence GEN_GNRERECODIGO restart with ' || :m;
end^
set term ; ^
commit;
