#!/usr/bin/env bash
# The PIS/COFINS and ISSQN registers of entries and of exits over the year of
# bench/livros_db.sh, its book lines and items given PIS (1.65%) and COFINS
# (7.6%) and one book line in ten of kind "ISS" with its items as services
# (ISSQN 5%, withheld by the operations of even code). Our program (start,
# attach, window, "&Pesquisar" to the last line of the register, exit), with and
# without "Mostrar Nome Emitente", against isql-fb running the register's four
# statements (detail, by operation, by state, by state and CFOP) with the same
# values and fetching every row, to /dev/null. Prints the median wall times of
# RUNS runs (default 5), the ratio, and the search time our program measures.
# The window fills in the current branch (a quarter of the lines); TODAS=1 clears
# it, so every branch counts.
# Floor: isql-fb running each register's four statements with the same values, every row fetched; it leaves out the window, the grid and the names read once per code.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/livros_db.sh
# LIVROS_PIS_DB keeps the database between runs (made when missing).
db=${LIVROS_PIS_DB:-$dir/livros_pis.fdb}

if [[ ! -f $db ]]; then
  build_livros_db "$db"
  isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
update ALFM2001 set FMPISBC = VALOR_CONTABIL, FMPISALIQ = 1.65, FMPISVLR = VALOR_CONTABIL * 0.0165,
  FMCOFINSBC = VALOR_CONTABIL, FMCOFINSALIQ = 7.6, FMCOFINSVLR = VALOR_CONTABIL * 0.076,
  AUX1 = iif(mod(CODIGO, 10) = 0, 'ISS', AUX1);
update ALFM20IT set FMITPISBASE = FMITVALORCONTABIL, FMITPISALIQUOTA = 1.65,
  FMITPISVALOR = FMITVALORCONTABIL * 0.0165, FMITCOFINSBASE = FMITVALORCONTABIL, FMITCOFINSALIQUOTA = 7.6,
  FMITCOFINSVALOR = FMITVALORCONTABIL * 0.076;
update ALFM20IT it set FMITVALORSERVICOS = FMITVALORCONTABIL, FMITBASEISSQN = FMITVALORCONTABIL,
  FMITVALORISSQN = FMITVALORCONTABIL * 0.05
  where exists (select 1 from ALFM2001 alf where alf.FMNFCODIGO = it.FMNFCODIGO and alf.FMAGRUPA = it.FMAGRUPA
                and alf.AUX1 = 'ISS');
update AFVC0901 set OFISSQN = 5, OFCALCISSQN = iif(mod(cast(COD_OP as integer), 2) = 0, 'S', 'N');
commit;
SQL
fi

for livro in pis iss; do
  for mode in "entradas" "entradas nome" "saidas" "saidas nome"; do
    # shellcheck disable=SC2086
    against_own_sql "${livro}_${mode// /_}" "$db" "$build/bin/bench_livros" "$db" $mode $livro ${TODAS:+todas}
  done
done
