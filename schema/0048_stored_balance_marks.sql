-- Stored balances older than the entries. Every insert, change or delete of an
-- entry (its company, account, date or amounts) or of its amount in another
-- currency leaves a mark of its month in ACBC21SD, whatever program or routine
-- wrote it; a mark stands for that month and every later one. The marks are only
-- ever inserted, so two users posting at once never wait on each other's mark: a
-- transaction leaves one mark per company for its earliest month, not one per
-- entry. The program gathers the marks into ACBC21SE, per company and currency
-- the first month whose stored rows are not known to hold the entries (null: all
-- current; no row: from the company's first entry, in another currency from its
-- first stored month), and clears it as a rebuild brings the months up to date.
create table ACBC21SD (
  SDCODIGO bigint not null,
  PACODIGO smallint not null,
  SDPERIODO timestamp not null,
  SDTRANSACAO bigint not null,
  constraint PK_ACBC21SD primary key (SDCODIGO)
);
create index IX_ACBC21SD_EMPRESA on ACBC21SD (PACODIGO, SDPERIODO);
create index IX_ACBC21SD_TRANSACAO on ACBC21SD (SDTRANSACAO);
create generator GEN_ACBC21SD;

create table ACBC21SE (
  PACODIGO smallint not null,
  MOMOEDA varchar(2) not null,
  SEPERIODO timestamp,
  constraint PK_ACBC21SE primary key (PACODIGO, MOMOEDA)
);

set term ^ ;
create or alter procedure ACBC21SD_MARCAR (EMPRESA smallint, DATA date)
as
declare variable MES timestamp;
begin
  if (EMPRESA is null or DATA is null) then exit;
  MES = dateadd(1 - extract(day from DATA) day to DATA);
  -- A mark of this transaction already covers the month: it commits with this change.
  if (not exists (select 1 from ACBC21SD where SDTRANSACAO = current_transaction
                   and PACODIGO = :EMPRESA and SDPERIODO <= :MES)) then
    insert into ACBC21SD (SDCODIGO, PACODIGO, SDPERIODO, SDTRANSACAO)
      values (next value for GEN_ACBC21SD, :EMPRESA, :MES, current_transaction);
end^

create or alter trigger ACBM19LC_SALDOS for ACBM19LC active after insert or update or delete position 90
as
begin
  if (updating) then
    if (new.PACODIGO = old.PACODIGO and new.PCCODIGO is not distinct from old.PCCODIGO
        and new.LCDATALANCAMENTO is not distinct from old.LCDATALANCAMENTO
        and new.LCVALORDEBITO is not distinct from old.LCVALORDEBITO
        and new.LCVALORCREDITO is not distinct from old.LCVALORCREDITO) then
      exit;
  if (not inserting) then
    execute procedure ACBC21SD_MARCAR old.PACODIGO, old.LCDATALANCAMENTO;
  if (not deleting) then
    execute procedure ACBC21SD_MARCAR new.PACODIGO, new.LCDATALANCAMENTO;
end^

create or alter trigger ACBM19VC_SALDOS for ACBM19VC active after insert or update or delete position 90
as
declare variable EMPRESA smallint;
declare variable DATA date;
begin
  if (updating) then
    if (new.LCSEQUENCIA = old.LCSEQUENCIA and new.DCCODIGO = old.DCCODIGO and new.MOMOEDA = old.MOMOEDA
        and new.VCVALORDEBITO is not distinct from old.VCVALORDEBITO
        and new.VCVALORCREDITO is not distinct from old.VCVALORCREDITO) then
      exit;
  if (not inserting) then
    for select PACODIGO, LCDATALANCAMENTO from ACBM19LC where LCSEQUENCIA = old.LCSEQUENCIA
      into :EMPRESA, :DATA do
      execute procedure ACBC21SD_MARCAR :EMPRESA, :DATA;
  if (not deleting) then
    for select PACODIGO, LCDATALANCAMENTO from ACBM19LC where LCSEQUENCIA = new.LCSEQUENCIA
      into :EMPRESA, :DATA do
      execute procedure ACBC21SD_MARCAR :EMPRESA, :DATA;
end^
set term ; ^
commit;
