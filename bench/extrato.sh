#!/usr/bin/env bash
# A bank statement of 40,000 lines (about 5 MB) read through the bank
# reconciliation window's road, against the statement reader alone parsing the
# same file, in one process, in turn; medians of RUNS runs each (default 5).
# Floor: the statement reader parsing the same file; it does less (no window, grid or totals).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/setup.sh bench_extrato
db="$dir/extrato.fdb"
build_schema_db "$db"
"$build/bin/bench_extrato" "$db" "$runs" 2> /dev/null
