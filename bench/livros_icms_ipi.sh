#!/usr/bin/env bash
# The ICMS/IPI registers of entries and of exits over the year of
# bench/livros_db.sh. Our program (start, attach, window, "&Pesquisar"
# to the last line of the register, exit), with and without "Mostrar Nome
# Emitente", against isql-fb running the register's statements (the detail, the
# three summaries' and, for entries, the summary by operation nature) with the
# same values and fetching every row, to /dev/null. Prints the median wall times
# of RUNS runs (default 5), the ratio, and the search time our program measures.
# The window fills in the current branch (a quarter of the lines); TODAS=1 clears
# it, so every branch counts.
# Floor: isql-fb running the register's statements with the same values, every row fetched; it leaves out the window, the grid and the names read once per code.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/livros_db.sh
# LIVROS_DB keeps the database between runs (made when missing).
db=${LIVROS_DB:-$dir/livros.fdb}
[[ -f $db ]] || build_livros_db "$db"

for mode in "entradas" "entradas nome" "saidas" "saidas nome"; do
  # shellcheck disable=SC2086
  against_own_sql "${mode// /_}" "$db" "$build/bin/bench_livros" "$db" $mode ${TODAS:+todas}
done
