#!/usr/bin/env bash
# The SPED table import of the monophasic register under "Sobrepor": a table of
# 20,000 lines (accented descriptions, pt-BR rates) replacing as many rows. Our
# program (start, attach, read, parse, delete, insert as one unit, commit, exit)
# against isql-fb running the same delete and inserts as one script. Prints the
# median wall time of RUNS runs (default 9), the ratio, and what our program
# measures inside. Target: within 3x.
# Floor: isql-fb running the same delete and 20,000 inserts as one script; it leaves out reading and parsing the file.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=9
source bench/setup.sh bench_clas_monofasicos
db="$dir/monofasicos.fdb"
build_schema_db "$db"
awk 'BEGIN {
  printf "Código|Descrição|Data Início|NCM|Ex|Data Fim|Unidade|Alíquota PIS|Alíquota COFINS\r\n"
  for (i = 1; i <= 20000; i++)
    printf "%d|Produto monofásico nº %d, combustível ou bebida fria|01/01/2009|%08d|%s|||%d,%02d|%d,%02d\r\n",
      100 + i, i, 27100000 + i, (i % 7 ? "" : "01"), i % 9, i % 100, i % 30, (i * 7) % 100
}' > "$dir/tabela.txt"
# The table holds its 20,000 rows before every run, as after the first.
"$build/bin/bench_clas_monofasicos" "$db" "$dir/tabela.txt" >/dev/null
against_own_sql sobrepor "$db" "$build/bin/bench_clas_monofasicos" "$db" "$dir/tabela.txt"
