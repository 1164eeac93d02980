-- Withholding codes come from a generator, seeded past the highest code stored.
-- A generator already further on (codes handed out since) is left where it is,
-- so the script run again over a book holding its work moves nothing.
-- Earlier name: 0025_withholding_titles.sql
-- Earlier form: 36be52aad3567e62d120965a66a873e0c23fa072
create generator GEN_ICCODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(ICCODIGO), 0) from ALFM40IC into :m;
  if (m > gen_id(GEN_ICCODIGO, 0)) then
    execute statement 'alter sequence GEN_ICCODIGO restart with ' || :m;
end^
set term ; ^
commit;

-- The base module's cash-flow forecasts: one row per title made from a
-- withholding, with the thirteen values the forecast routine is given.
create table AUGM10PX (
  PXCODIGO integer not null,
  PXDOCUMENTO varchar(7),
  PXPARCEIRO varchar(5),
  PXFILIAL varchar(2),
  PXTIPO varchar(1),              -- "P" payable, "R" receivable
  PXSEQUENCIA varchar(2),
  PXCONTACONTABIL varchar(14),
  PXTEXTO varchar(100),
  PXQUANTIA numeric(18,4),
  PXVALOR numeric(18,4),
  PXATIVA varchar(1),             -- "S" or "N"
  PXOBSERVACAO varchar(400),
  PXNUMERO1 integer,
  PXNUMERO2 integer,
  PXDATAINCLUSAO date,
  constraint PK_AUGM10PX primary key (PXCODIGO)
);
create index IX_AUGM10PX_DOCUMENTO on AUGM10PX (PXTIPO, PXPARCEIRO, PXDOCUMENTO);
create generator GEN_PXCODIGO;
commit;

-- Titles are found by the withholding they were made from, and a customer's
-- highest number is read as a supplier's is.
create index IX_ACPC6001_RETENCAO on ACPC6001 (ICCODIGO);
create index IX_ACRC5001_RETENCAO on ACRC5001 (ICCODIGO);
create index IX_ACRC5001_CLIENTE on ACRC5001 (CODIGO_CLIENTE, NUMERO_DOCUMENTO);
commit;
