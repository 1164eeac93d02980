#!/usr/bin/env bash
# A year's general ledger of every account, ungrouped, over the databases of
# bench/balances_db.sh (10,000 and 1,000,000 postings) with the stored balances
# the rebuild makes. Medians of RUNS runs (default 5), whole process each:
#   floor  isql-fb fetching the same entries with their account and contra-account
#          descriptions, ordered by classification, date and sequence
#   ours   bench_razao: "Razão" from 1 January to 31 December (start, attach,
#          generate, exit)
# Sizes may be named: bash bench/razao.sh 10000
# Floor: isql-fb fetches the same entries in the same order; it does less (no openings or running balances).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/setup.sh bench_balances bench_razao

sizes=${*:-10000 1000000}
for size in $sizes; do
  db="$dir/razao_$size.fdb"
  build_balances_db "$db" "$size"
  "$build/bin/bench_balances" "$db" 2024 >/dev/null 2>&1
  cat > "$dir/floor.sql" <<'SQL'
select pc.PCCODIGO, pc.PCDESCRICAO, pc.PCORDENACAO, lc.LCCONTRAPARTIDA, cp.PCDESCRICAO, lc.LCDATALANCAMENTO,
       lc.LCDOCUMENTO, lc.LCLOTE, lc.CCCODIGO, lc.LCHISTORICO, lc.LCVALORDEBITO, lc.LCVALORCREDITO
  from ACBM19LC lc
  join ACBC15PC pc on pc.PACODIGO = lc.PACODIGO and pc.PCCODIGO = lc.PCCODIGO
  left join ACBC15PC cp on cp.PACODIGO = lc.PACODIGO and cp.PCCODIGO = lc.LCCONTRAPARTIDA
 where lc.PACODIGO = 1 and lc.LCDATALANCAMENTO between '2024-01-01' and '2024-12-31'
 order by pc.PCORDENACAO, lc.LCDATALANCAMENTO, lc.LCSEQUENCIA;
SQL
  against_floor "$size" "$db" bench_razao
  rm -f "$db"
done
