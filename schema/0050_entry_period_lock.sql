-- The period lock where entries are written: an insert, a change or a delete of
-- an entry (ACBM19LC), of its correlated-group link (ACBM19LCRE) or of its value
-- in another currency (ACBM19VC) whose entry is dated, before or after the
-- write, in a period of its company locked for accounting ("CB", or every
-- module) is refused, whichever program or road writes it. The lock is read as
-- the statement runs: a read-committed transaction sees every lock committed
-- before it; any other reads it in a transaction of its own, started then.
-- The chart's code change renames an account on every period and moves no
-- amount: it marks its transaction (CTB_RENOMEIA_CONTA) and passes.
-- Run again, each statement leaves the same objects.
create exception EX_PERIODO_BLOQUEADO 'Período bloqueado para alterações.';
commit;

set term ^ ;
create or alter procedure P_BLOQUEIO_LANCAMENTO (EMPRESA integer, DATA date)
as
  declare inicio date;
  declare fim date;
begin
  if (empresa is null or data is null) then
    exit;
  if (rdb$get_context('USER_TRANSACTION', 'CTB_RENOMEIA_CONTA') = 'S') then
    exit;
  if (rdb$get_context('SYSTEM', 'ISOLATION_LEVEL') = 'READ COMMITTED') then
    select first 1 BPDATAINICIAL, BPDATAFINAL from AUGC03BP
     where PACODIGO = :empresa and (BPMODULO = 'CB' or BPMODULO = '')
       and BPDATAINICIAL <= :data and BPDATAFINAL >= :data
     order by BPDATAINICIAL
      into :inicio, :fim;
  else
    in autonomous transaction do
      select first 1 BPDATAINICIAL, BPDATAFINAL from AUGC03BP
       where PACODIGO = :empresa and (BPMODULO = 'CB' or BPMODULO = '')
         and BPDATAINICIAL <= :data and BPDATAFINAL >= :data
       order by BPDATAINICIAL
        into :inicio, :fim;
  if (inicio is not null) then
    exception EX_PERIODO_BLOQUEADO 'Período bloqueado para alterações: '
      || lpad(extract(day from inicio), 2, '0') || '/' || lpad(extract(month from inicio), 2, '0') || '/'
      || extract(year from inicio) || ' a '
      || lpad(extract(day from fim), 2, '0') || '/' || lpad(extract(month from fim), 2, '0') || '/'
      || extract(year from fim) || ' (empresa ' || empresa || ').';
end^

create or alter trigger ACBM19LC_BLOQUEIO for ACBM19LC active before insert or update or delete position 0
as
begin
  -- A change that changes nothing moves no period.
  if (updating
      and new.LCSEQUENCIA is not distinct from old.LCSEQUENCIA and new.PCCODIGO is not distinct from old.PCCODIGO
      and new.LCCONTRAPARTIDA is not distinct from old.LCCONTRAPARTIDA and new.LCLOTE is not distinct from old.LCLOTE
      and new.CCCODIGO is not distinct from old.CCCODIGO and new.LCVALORDEBITO is not distinct from old.LCVALORDEBITO
      and new.LCVALORCREDITO is not distinct from old.LCVALORCREDITO
      and new.LCDOCUMENTO is not distinct from old.LCDOCUMENTO and new.HCCODIGO is not distinct from old.HCCODIGO
      and new.LCCONTRAPARTIDASEQ is not distinct from old.LCCONTRAPARTIDASEQ
      and new.LCHISTORICO is not distinct from old.LCHISTORICO
      and new.LCDATAINCLUSAO is not distinct from old.LCDATAINCLUSAO
      and new.LCDATALANCAMENTO is not distinct from old.LCDATALANCAMENTO and new.LCID is not distinct from old.LCID
      and new.PACODIGO is not distinct from old.PACODIGO and new.LCRECODIGO is not distinct from old.LCRECODIGO
      and new.LCTIPO is not distinct from old.LCTIPO and new.LCMOVIMENTOTIPO is not distinct from old.LCMOVIMENTOTIPO
      and new.LCLOCAL is not distinct from old.LCLOCAL and new.LCEMITENTE is not distinct from old.LCEMITENTE
      and new.PGSEQUENCIA is not distinct from old.PGSEQUENCIA and new.CRSEQUENCIA is not distinct from old.CRSEQUENCIA
      and new.XMCODIGO is not distinct from old.XMCODIGO and new.XMCONTRAPARTIDA is not distinct from old.XMCONTRAPARTIDA
      and new.FMNFCODIGO is not distinct from old.FMNFCODIGO
      and new.FMNFMEITCFOP is not distinct from old.FMNFMEITCFOP) then
    exit;
  if (not inserting) then
    execute procedure P_BLOQUEIO_LANCAMENTO old.PACODIGO, old.LCDATALANCAMENTO;
  if (not deleting) then
    execute procedure P_BLOQUEIO_LANCAMENTO new.PACODIGO, new.LCDATALANCAMENTO;
end^

-- A link row or a currency value: the period of its entry (any company's when
-- none is given); a row whose entry is gone moves none.
create or alter procedure P_BLOQUEIO_DA_ENTRADA (SEQUENCIA integer, EMPRESA integer)
as
  declare dono integer;
  declare data date;
begin
  select PACODIGO, LCDATALANCAMENTO from ACBM19LC
   where LCSEQUENCIA = :sequencia and (:empresa is null or PACODIGO = :empresa)
    into :dono, :data;
  execute procedure P_BLOQUEIO_LANCAMENTO :dono, :data;
end^

create or alter trigger ACBM19LCRE_BLOQUEIO for ACBM19LCRE active before insert or update or delete position 0
as
begin
  if (updating
      and new.LCRECODIGO is not distinct from old.LCRECODIGO and new.PACODIGO is not distinct from old.PACODIGO
      and new.LCCODIGO is not distinct from old.LCCODIGO
      and new.LCCONTRAPARTIDASEQ is not distinct from old.LCCONTRAPARTIDASEQ) then
    exit;
  if (not inserting) then
    execute procedure P_BLOQUEIO_DA_ENTRADA old.LCCODIGO, old.PACODIGO;
  if (not deleting) then
    execute procedure P_BLOQUEIO_DA_ENTRADA new.LCCODIGO, new.PACODIGO;
end^

create or alter trigger ACBM19VC_BLOQUEIO for ACBM19VC active before insert or update or delete position 0
as
begin
  if (updating
      and new.DCCODIGO is not distinct from old.DCCODIGO and new.LCSEQUENCIA is not distinct from old.LCSEQUENCIA
      and new.MOMOEDA is not distinct from old.MOMOEDA and new.VCVALORDEBITO is not distinct from old.VCVALORDEBITO
      and new.VCVALORCREDITO is not distinct from old.VCVALORCREDITO) then
    exit;
  if (not inserting) then
    execute procedure P_BLOQUEIO_DA_ENTRADA old.LCSEQUENCIA, null;
  if (not deleting) then
    execute procedure P_BLOQUEIO_DA_ENTRADA new.LCSEQUENCIA, null;
end^
set term ; ^
commit;
