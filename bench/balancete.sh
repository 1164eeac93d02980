#!/usr/bin/env bash
# A year's trial balance over the stored balances that bench/balances.sh rebuilds,
# at 10,000 and 1,000,000 postings: the 2,000 analytic accounts under four
# synthetic levels (1, 2, 20 and 200 accounts). Medians of RUNS runs (default 5),
# whole process each:
#   floor  isql-fb, one GROUP BY by account and month over the year's stored rows
#          joined to the chart, fetched whole
#   ours   bench_balancete: "Balancete" January to December (start, attach,
#          twelve blocks read and rolled up, exit)
# Sizes may be named: bash bench/balancete.sh 10000
# Floor: isql-fb fetches the stored rows summed by account and month; it does less (no parents or sides).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/setup.sh bench_balances bench_balancete

sizes=${*:-10000 1000000}
for size in $sizes; do
  db="$dir/balancete_$size.fdb"
  build_balances_db "$db" "$size"
  # Synthetic levels over the analytic classifications "9" + seven digits: the
  # first one, five, six and seven characters.
  isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
set term ^ ;
execute block as declare i integer = 0; declare n integer; declare t integer; declare c integer = 5000; begin
  insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCNIVEL, PCTIPO, PCORDENACAO, PACODIGO)
    values (5000, 'Grupo 9', '1', 'S', '9', 1);
  n = 2;
  while (n <= 4) do begin
    t = iif(n = 2, 1000, iif(n = 3, 100, 10));
    i = 0;
    while (i < 2000 / t) do begin
      c = c + 1;
      insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCNIVEL, PCTIPO, PCORDENACAO, PACODIGO)
        values (:c, 'Grupo ' || :n || '.' || :i, :n, 'S', left('9' || lpad(:i * :t, 7, '0'), 3 + :n), 1);
      i = i + 1;
    end
    n = n + 1;
  end
end^
set term ; ^
commit;
SQL
  # The stored balances of the year, as the rebuild leaves them.
  "$build/bin/bench_balances" "$db" 2024 >/dev/null 2>&1
  cat > "$dir/floor.sql" <<'SQL'
select pc.PCCODIGO, extract(month from sc.SCPERIODO), sum(sc.SCSALDOANTERIOR), sum(sc.SCVALORDEBITO),
       sum(sc.SCVALORCREDITO), sum(sc.SCSALDOATUAL)
  from ACBC15PC pc join ACBC21SC sc on sc.PACODIGO = pc.PACODIGO and sc.PCCODIGO = pc.PCCODIGO
 where pc.PACODIGO = 1 and sc.SCPERIODO between '2024-01-01' and '2024-12-01'
 group by 1, 2;
SQL
  against_floor "$size" "$db" bench_balancete
  rm -f "$db"
done
