#!/usr/bin/env bash
# The conversion window's invoice selection of one month (March 2024, every kind,
# no list) out of 200,000 invoices with 1,000,000 items over two years: our
# program (start, attach, search with its count, first 50 rows, exit) against
# isql-fb running the two statements it prints, with the same values, fetching
# the same rows. Prints the median wall time of RUNS runs (default 9), the ratio,
# and the times our program measures inside.
# Floor: isql-fb running the two statements the program prints, with the same values, fetching the same rows; it leaves out the window and its grid.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=9
source bench/setup.sh bench_selecao_notas
source bench/notas_db.sh
db="$dir/selecao.fdb"

build_notas_db "$db"

against_own_sql selection "$db" "$build/bin/bench_selecao_notas" "$db"
