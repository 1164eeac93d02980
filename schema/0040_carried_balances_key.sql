-- Carried tax balances: one row per month and branch, and codes from a generator.
-- A database that already holds two rows of one month and branch stops here,
-- before anything changes, naming them: which row is right is for the user to
-- decide, so nothing is deleted.
create or alter exception EX_AUGC80SPSLTR_REPETIDO 'Saldos a transportar repetidos';
commit;
set term ^ ;
execute block as
  declare p varchar(6);
  declare l varchar(2);
begin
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
  m = gen_id(GEN_SLTRCODIGO, m - gen_id(GEN_SLTRCODIGO, 0));
end^
set term ; ^

drop index IX_AUGC80SPSLTR_PERIODO;
create unique index UX_AUGC80SPSLTR_PERIODO on AUGC80SPSLTR (SLTRPERIODO, SLTRLOCAL);
commit;
