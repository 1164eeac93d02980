-- Carried tax balances: one row per month and branch, and codes from a generator.
-- A database that already holds two rows of one month and branch stops here,
-- before anything changes, naming them: which row is right is for the user to
-- decide, so nothing is deleted. A book that has the unique key already holds
-- one row per key (its month and branch, or the company's since 0042): run again
-- over it, the script checks nothing, keeps the key as it is and the generator
-- where it stands when it is further on (codes handed out since).
-- Earlier form: c1021df24af2d98bf7b66d24567575372b1a6222
create or alter exception EX_AUGC80SPSLTR_REPETIDO 'Saldos a transportar repetidos';
commit;
set term ^ ;
execute block as
  declare p varchar(6);
  declare l varchar(2);
begin
  if (exists (select 1 from RDB$INDICES where RDB$INDEX_NAME = 'UX_AUGC80SPSLTR_PERIODO')) then
    exit;
  for select SLTRPERIODO, SLTRLOCAL from AUGC80SPSLTR
      group by SLTRPERIODO, SLTRLOCAL having count(*) > 1
      into :p, :l do
    exception EX_AUGC80SPSLTR_REPETIDO
      'Saldos a transportar repetidos no período ' || coalesce(p, '') || ', filial ' || coalesce(l, '') ||
      ': deixe uma linha por período e filial antes da atualização.';
end^
set term ; ^

create generator GEN_SLTRCODIGO;
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(SLTRCODIGO), 0) from AUGC80SPSLTR into :m;
  if (m > gen_id(GEN_SLTRCODIGO, 0)) then
    m = gen_id(GEN_SLTRCODIGO, m - gen_id(GEN_SLTRCODIGO, 0));
end^
set term ; ^

drop index IX_AUGC80SPSLTR_PERIODO;
set term ^ ;
execute block as
begin
  if (not exists (select 1 from RDB$INDICES where RDB$INDEX_NAME = 'UX_AUGC80SPSLTR_PERIODO')) then
    execute statement 'create unique index UX_AUGC80SPSLTR_PERIODO on AUGC80SPSLTR (SLTRPERIODO, SLTRLOCAL)';
end^
set term ; ^
commit;
