#!/usr/bin/env bash
# The five checks before an item-level conversion, for one month (March 2024,
# every kind, no list) over 200,000 invoices with 1,000,000 items: our program
# (start, attach, the check, exit) against isql-fb running the statement it
# prints, with the same values, fetching every row. Prints per check the median
# wall time of RUNS runs (default 7), the ratio, and the time measured inside.
# Floor: isql-fb running the statement each check prints, with the same values, every row fetched; it leaves out the window and the check's messages.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=7
source bench/setup.sh bench_validacao_sped
source bench/notas_db.sh
db="$dir/sped.fdb"

build_notas_db "$db"
# The month's required fields: a model for every invoice but one in a hundred,
# so check 2 has entries to build; the operations without their CSTs (check 3).
isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
update ACEM1401 set MEMODELO = iif(mod(cast(DOCUMENTO as integer), 100) = 0, null, '55');
commit;
SQL

for check in 1 2 3 4 5; do
  against_own_sql "check$check" "$db" "$build/bin/bench_validacao_sped" "$db" "$check"
done
