#!/usr/bin/env bash
# The cash-flow import's search grouped by cheque and date over a year of
# 200,000 movements (100,000 pairs, three payments to a cheque): our program
# (start, attach, window, search, first screen, exit) against isql-fb running the
# statement it prints, with the same values, fetching the same 50 rows. Prints
# the median wall time of RUNS runs (default 9), the ratio, and the time our
# program measures inside.
# Floor: isql-fb running the search's statement with the same values, fetching the same 50 rows; it leaves out the window and its grid.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=9
source bench/setup.sh bench_fluxo_caixa
db="$dir/fluxo.fdb"
build_schema_db "$db"
isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
set term ^ ;
execute block as declare i integer = 1; declare c varchar(6); begin
  while (i <= 20) do begin
    c = lpad(:i, 6, '0');
    insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, CONTA_DE_BANCO, XCMODO)
      values (:c, 'Conta ' || :c, 100 + :i, iif(:i <= 4, 'S', 'N'), 'A');
    i = i + 1;
  end
end^
execute block as declare i integer = 0; declare conta varchar(6); declare contra varchar(6); declare dt date;
  declare ch varchar(10); declare v numeric(18,4); begin
  while (i < 100000) do begin
    conta = lpad(mod(:i / 3, 4) + 1, 6, '0');
    contra = lpad(mod(:i / 3, 16) + 5, 6, '0');
    dt = dateadd(mod(:i / 3, 366) day to date '2024-01-01');
    ch = lpad(:i / 3, 6, '0');
    v = mod(:i, 900) + 0.25;
    insert into ACXM9201 (CONTROLE, LANCAMENTO, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, NUMERO_DOCUMENTO, CHNUMERO,
                          VALOR_SAIDA, VALOR_ENTRADA, HISTORICO)
      values (2 * :i + 1, 2 * :i + 2, :conta, :contra, '01', :dt, lpad(:i, 7, '0'), :ch, :v, 0, 'Pagamento');
    insert into ACXM9201 (CONTROLE, LANCAMENTO, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, NUMERO_DOCUMENTO, CHNUMERO,
                          VALOR_SAIDA, VALOR_ENTRADA, HISTORICO)
      values (2 * :i + 2, 2 * :i + 1, :contra, :conta, '01', :dt, lpad(:i, 7, '0'), :ch, 0, :v, 'Pagamento');
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
against_own_sql grouped "$db" "$build/bin/bench_fluxo_caixa" "$db"
