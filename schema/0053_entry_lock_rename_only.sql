-- The chart's code change passes the period lock as a rename only. Its mark
-- (CTB_RENOMEIA_CONTA) is a context variable any connection can set, so it no
-- longer opens a locked period to every write: under it, a change of an entry or
-- of its value in another currency passes a locked period only when it changes
-- nothing but the columns that name an account (the entry's account and
-- contra-account, the value's discharge account). Every other write there, a
-- group link's included, is refused as before.
-- Run again, each statement leaves the same objects.
set term ^ ;
create or alter procedure P_BLOQUEIO_LANCAMENTO (EMPRESA integer, DATA date)
as
  declare inicio date;
  declare fim date;
begin
  if (empresa is null or data is null) then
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
  if (updating
      and new.LCSEQUENCIA is not distinct from old.LCSEQUENCIA and new.LCLOTE is not distinct from old.LCLOTE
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
  begin
    -- A change that changes nothing moves no period; a rename moves no amount.
    if (new.PCCODIGO is not distinct from old.PCCODIGO
        and new.LCCONTRAPARTIDA is not distinct from old.LCCONTRAPARTIDA) then
      exit;
    if (rdb$get_context('USER_TRANSACTION', 'CTB_RENOMEIA_CONTA') = 'S') then
      exit;
  end
  if (not inserting) then
    execute procedure P_BLOQUEIO_LANCAMENTO old.PACODIGO, old.LCDATALANCAMENTO;
  if (not deleting) then
    execute procedure P_BLOQUEIO_LANCAMENTO new.PACODIGO, new.LCDATALANCAMENTO;
end^

create or alter trigger ACBM19VC_BLOQUEIO for ACBM19VC active before insert or update or delete position 0
as
begin
  if (updating
      and new.LCSEQUENCIA is not distinct from old.LCSEQUENCIA
      and new.MOMOEDA is not distinct from old.MOMOEDA and new.VCVALORDEBITO is not distinct from old.VCVALORDEBITO
      and new.VCVALORCREDITO is not distinct from old.VCVALORCREDITO) then
  begin
    if (new.DCCODIGO is not distinct from old.DCCODIGO) then
      exit;
    if (rdb$get_context('USER_TRANSACTION', 'CTB_RENOMEIA_CONTA') = 'S') then
      exit;
  end
  if (not inserting) then
    execute procedure P_BLOQUEIO_DA_ENTRADA old.LCSEQUENCIA, null;
  if (not deleting) then
    execute procedure P_BLOQUEIO_DA_ENTRADA new.LCSEQUENCIA, null;
end^
set term ; ^
commit;
