#!/usr/bin/env bash
# The stored-balance rebuild over a year of two-leg postings on 2,000 analytic
# accounts (fixed seed), at 10,000 and 1,000,000 postings, in a database built as
# search.sh builds its own and as a plain-text journal. Medians of RUNS runs
# (default 5; 3 for ledger and hledger at the larger size), whole process each:
#   floor    isql-fb, one GROUP BY by account and month over the same rows, fetched whole
#   ours     bench_balances: the twelve-month "00" rebuild (start, attach, rebuild, commit, exit)
#   ledger   ledger -f journal bal
#   hledger  hledger -f journal bal -M
# Sizes may be named: bash bench/balances.sh 10000
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/setup.sh bench_balances
for tool in ledger hledger; do
  command -v "$tool" >/dev/null || apt-get install -y -q "$tool" >/dev/null
done

sizes=${*:-10000 1000000}
for size in $sizes; do
  db="$dir/balances_$size.fdb"
  build_balances_db "$db" "$size"
  # The same postings as a journal.
  isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL' | sed 's/[[:space:]]*$//' > "$dir/journal_$size"
set heading off;
select iif(mod(LCSEQUENCIA, 2) = 0,
           replace(cast(LCDATALANCAMENTO as varchar(10)), '-', '/') || ' t' || ascii_char(10) ||
             '    c' || PCCODIGO || '  ' || LCVALORDEBITO,
           '    c' || PCCODIGO || '  ' || (0 - LCVALORCREDITO) || ascii_char(10))
  from ACBM19LC where LCSEQUENCIA >= 1000 order by LCSEQUENCIA;
SQL
  cat > "$dir/floor.sql" <<'SQL'
select PCCODIGO, extract(month from LCDATALANCAMENTO), sum(LCVALORDEBITO), sum(LCVALORCREDITO)
  from ACBM19LC where PACODIGO = 1 and LCDATALANCAMENTO between '2024-01-01' and '2024-12-31'
  group by 1, 2;
SQL
  floor_run() { isql-fb -q -ch UTF8 -user SYSDBA -i "$dir/floor.sql" "$db"; }
  ours_run() { "$build/bin/bench_balances" "$db" 2024; }
  # One rebuild first, so every timed run replaces a year of stored rows.
  ours_run >/dev/null
  floor=$(median_ms floor_run)
  ours=$(median_ms ours_run)
  text_runs=$runs
  (( size > 100000 )) && text_runs=3
  ledger_t=$(runs=$text_runs median_ms ledger -f "$dir/journal_$size" bal)
  hledger_t=$(runs=$text_runs median_ms hledger -f "$dir/journal_$size" bal -M)
  printf '%8s postings  floor %8s ms  ours %8s ms (ratio %s)  ledger %8s ms  hledger %8s ms  (inside: %s)\n' \
    "$size" "$floor" "$ours" "$(awk -v a="$ours" -v b="$floor" 'BEGIN {printf "%.2f", a/b}')" \
    "$ledger_t" "$hledger_t" "$(ours_run)"
  rm -f "$db"
done
