#!/usr/bin/env bash
# The first rebuild of a year's stored balances: twelve months of company 1 over a
# year of two-leg postings on 2,000 analytic accounts (fixed seed), at 10,000 and
# 1,000,000 postings, every one of the year's 24,000 rows written. Each timed run
# gets a fresh copy of a database without stored rows (copied outside the timing);
# floor and ours run in turn, round after round, whole process each:
#   floor    isql-fb writes the same rows from the same entries, a month at a time: one
#            INSERT ... SELECT from the month's entries, the chart and the month
#            before's rows, then a commit: both sides do the same work (the rows are
#            compared at the end); ours also deletes stray rows and merges
#   ours     bench_balances: the twelve-month "00" rebuild (start, attach, rebuild, exit)
#   ledger   ledger -f journal bal, and hledger -f journal bal -M: the same postings
#            as a text journal, read and summed, nothing written (they do less)
# Prints medians of RUNS rounds (default 5; 3 for ledger and hledger at the larger
# size) and the median of the round-by-round ratios. Sizes may be named:
#   bash bench/balances.sh 10000
# Floor: isql-fb writing the same rows a month at a time, with a commit each: the same work.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/setup.sh bench_balances
install_missing ledger hledger

# The year's rows as the rebuild writes them: for each month one insert from the
# month's entries and the chart (every analytic account, a zero row included) with
# the month before's rows, then a commit.
for m in $(seq 12); do
  first=$(printf '2024-%02d-01' "$m")
  last=$(date -d "$first +1 month -1 day" +%F)
  before=$(date -d "$first -1 month" +%F)
  cat <<SQL
insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL,
                      SCVALORDEBITO, SCVALORCREDITO, UGMODIFICADO)
select g.PCCODIGO, 1, coalesce(nullif(trim(pc.MOMOEDA), ''), '00'), timestamp '$first 00:00',
       coalesce(ant.SCSALDOATUAL, 0), coalesce(ant.SCSALDOATUAL, 0) + g.d - g.c, g.d, g.c, current_timestamp
  from (select x.PCCODIGO, sum(x.d) d, sum(x.c) c from (
          select pc.PCCODIGO, cast(0 as numeric(18,4)) d, cast(0 as numeric(18,4)) c
            from ACBC15PC pc where pc.PACODIGO = 1 and pc.PCTIPO = 'A'
          union all
          select lc.PCCODIGO, coalesce(lc.LCVALORDEBITO, 0), coalesce(lc.LCVALORCREDITO, 0)
            from ACBM19LC lc where lc.PACODIGO = 1 and lc.LCDATALANCAMENTO between '$first' and '$last'
        ) x group by 1) g
  join ACBC15PC pc on pc.PACODIGO = 1 and pc.PCCODIGO = g.PCCODIGO
  left join ACBC21SC ant on ant.PCCODIGO = pc.PCCODIGO and ant.PACODIGO = 1
   and ant.MOMOEDA = coalesce(nullif(trim(pc.MOMOEDA), ''), '00') and ant.SCPERIODO = timestamp '$before 00:00'
 where pc.PCTIPO = 'A';
commit;
SQL
done > "$dir/floor.sql"
# Every stored row of the year, to compare the two sides' databases.
rows_of() {  # db
  isql-fb -q -ch UTF8 -user SYSDBA "$1" <<'SQL'
set heading off;
select PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, SCVALORDEBITO, SCVALORCREDITO
  from ACBC21SC where SCPERIODO between '2024-01-01' and '2024-12-01' order by 1, 2, 3, 4;
SQL
}

sizes=${*:-10000 1000000}
for size in $sizes; do
  base="$dir/balances_$size.fdb" floor_db="$dir/floor_$size.fdb" ours_db="$dir/ours_$size.fdb"
  build_balances_db "$base" "$size"
  # The same postings as a journal.
  isql-fb -q -ch UTF8 -user SYSDBA "$base" <<'SQL' | sed 's/[[:space:]]*$//' > "$dir/journal_$size"
set heading off;
select iif(mod(LCSEQUENCIA, 2) = 0,
           replace(cast(LCDATALANCAMENTO as varchar(10)), '-', '/') || ' t' || ascii_char(10) ||
             '    c' || PCCODIGO || '  ' || LCVALORDEBITO,
           '    c' || PCCODIGO || '  ' || (0 - LCVALORCREDITO) || ascii_char(10))
  from ACBM19LC where LCSEQUENCIA >= 1000 order by LCSEQUENCIA;
SQL
  fresh() { cp "$base" "$1" && sync "$1"; }
  floor_run() { isql-fb -q -ch UTF8 -user SYSDBA -i "$dir/floor.sql" "$floor_db"; }
  ours_run() { "$build/bin/bench_balances" "$ours_db" 2024; }
  text_runs=$runs
  (( size > 100000 )) && text_runs=3
  floor_t=() ours_t=() inside=() pairs=() ledger_t=() hledger_t=()
  # Round 0 warms the caches and is not counted.
  for round in $(seq 0 "$runs"); do
    fresh "$floor_db"; f=$(elapsed_ms floor_run)
    fresh "$ours_db"; t0=$(date +%s%N); twelve=$(ours_run 2>/dev/null); t1=$(date +%s%N)
    o=$(( (t1 - t0) / 1000000 ))
    (( round == 0 )) && continue
    floor_t+=("$f") ours_t+=("$o") pairs+=("$(ratio "$o" "$f")") inside+=("${twelve//[!0-9]/}")
    if (( round <= text_runs )); then
      ledger_t+=("$(elapsed_ms ledger -f "$dir/journal_$size" bal)")
      hledger_t+=("$(elapsed_ms hledger -f "$dir/journal_$size" bal -M)")
    fi
  done
  if ! cmp -s <(rows_of "$floor_db") <(rows_of "$ours_db"); then
    echo "the floor's stored rows differ from ours at $size postings" >&2
    exit 1
  fi
  fm=$(median "${floor_t[@]}") om=$(median "${ours_t[@]}")
  lm=$(median "${ledger_t[@]}") hm=$(median "${hledger_t[@]}")
  printf '%8s postings  floor %6s ms  ours %6s ms (twelve months %s ms)  ratio %s (rounds: %s)  ledger %6s ms (%sx ours)  hledger %6s ms (%sx ours)\n' \
    "$size" "$fm" "$om" "$(median "${inside[@]}")" "$(median "${pairs[@]}")" "$(printf '%s\n' "${pairs[@]}" | sort -g | paste -sd' ')" \
    "$lm" "$(ratio "$lm" "$om")" "$hm" "$(ratio "$hm" "$om")"
  rm -f "$base" "$floor_db" "$ours_db"
done
