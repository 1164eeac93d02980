#!/usr/bin/env bash
# The account search over 20,000 accounts, the entry search over 1,000,000
# entries of one company, and the entry window's F4 over the same entries (two
# years with lot 0 to the first screen; one lot of 5,000 entries to its last row): our program (start, attach, window, search with its
# count, first 50 rows, exit) against isql-fb running the same two statements
# with the same values and fetching the same rows. Prints the median wall time of
# RUNS runs (default 9), the ratio, and the times our program measures inside.
# "iss" is the general lookup of ISS lines over 1,000,000 fiscal-book lines, one
# in ten of them ISS. "livro" is the fiscal-book line search by name over the
# same lines, the other nine in ten goods lines of 500 customers and suppliers,
# one in fifty of them named "Mercado ..."; LINHAS (default 1000000) sets the
# number of lines. The modes to run may be named: bash bench/search.sh iss
# Floor: isql-fb runs the same statements with the same values and rows: the same database work.
# "filtros" (named only) runs the entry search over a table of filters against
# the statement with all three lookups, in one process: both count the same rows
# with the same values; it prints each count's time and fails on a difference.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=9
source bench/setup.sh bench_search
db="$dir/search.fdb"

build_schema_db "$db"
modes=${*:-conta lanc f4 f4lote iss livro}
linhas=${LINHAS:-1000000}
needs() { for m in "$@"; do [[ " $modes " == *" $m "* ]] && return 0; done; return 1; }
# 1,000,000 fiscal-book lines, one in ten of them ISS, the others goods lines
# entering or leaving; their emitters, 500 customers and as many suppliers.
if needs iss livro; then
  isql-fb -q -ch UTF8 -user SYSDBA "$db" <<SQL
set term ^ ;
execute block as declare i integer = 0; begin
  while (i < $linhas) do begin
    insert into ALFM2001 (CODIGO, NUMERO_DOCUMENTO, EMITENTE, DATA_MOV_ENT, DATA_DOC_FIS, VALOR_CONTABIL, AUX1,
                          TIPO_MOVIMENTO_ESC, IAUX2)
      values (:i + 1, lpad(mod(:i, 999999) + 1, 6, '0'), lpad(mod(:i, 500) + 1, 5, '0'),
              dateadd(mod(:i, 730) day to date '2023-01-01'), dateadd(mod(:i, 730) day to date '2023-01-01'),
              mod(:i, 9000) + 0.5, iif(mod(:i, 10) = 0, 'ISS', 'IMP'), iif(mod(:i, 3) = 0, 'E', 'S'), 1);
    i = i + 1;
  end
end^
execute block as declare n integer = 1; begin
  while (n <= 500) do begin
    update or insert into AUGC0301 (CODIGO_CLIENTE, NOME)
      values (lpad(:n, 5, '0'), iif(mod(:n, 50) = 0, 'Mercado Central ', 'Cliente ') || :n) matching (CODIGO_CLIENTE);
    update or insert into AUGC0501 (FCOD, FNOME)
      values (lpad(:n, 5, '0'), iif(mod(:n, 50) = 25, 'Mercado do Produtor ', 'Fornecedor ') || :n) matching (FCOD);
    n = n + 1;
  end
end^
set term ; ^
commit;
SQL
fi
# 20,000 more accounts and 1,000,000 entries for the sample company, in the
# sample's proportions of history texts, lots, dates and values.
if needs conta lanc f4 f4lote filtros; then
  add_accounts "$db" 20000
  isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
set term ^ ;
execute block as declare i integer = 0; begin
  while (i < 1000000) do begin
    insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCLOTE, CCCODIGO, LCVALORDEBITO, LCVALORCREDITO,
                          LCDOCUMENTO, HCCODIGO, LCHISTORICO, LCDATAINCLUSAO, LCDATALANCAMENTO, PACODIGO)
      values (1000 + :i, 1000 + mod(:i, 20000), 1000 + mod(:i + 7, 20000), mod(:i, 200) + 1, mod(:i, 3) + 1,
              iif(mod(:i, 2) = 0, mod(:i, 5000) + 0.5, 0), iif(mod(:i, 2) = 1, mod(:i, 5000) + 0.5, 0),
              'D' || mod(:i, 9999), 3,
              iif(mod(:i, 4) = 0, 'Venda de mercadorias conf. NF ', 'Pagamento conf. documento ') || :i,
              dateadd(mod(:i, 730) day to date '2023-01-01'), dateadd(mod(:i, 730) day to date '2023-01-01'), 1);
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
fi


for mode in $modes; do
  if [[ $mode == filtros ]]; then
    "$build/bin/bench_search" filtros "$db"
    continue
  fi
  against_own_sql "$mode" "$db" "$build/bin/bench_search" "$mode" "$db"
done
