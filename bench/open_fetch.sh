#!/usr/bin/env bash
# Opening a query on a large table: our program against isql-fb, each fetching 50
# rows from a table of 10,000 and of 1,000,000 rows. Prints the median wall time
# of RUNS runs (default 15) and the ratio to isql-fb.
# Floor: isql-fb opening the same statement and fetching the same 50 rows: the same work.
set -euo pipefail
cd "$(dirname "$0")/.."
sed -n 's/^# \(Floor: .*\)/\1/p' "$0"
build=${BUILD_DIR:-build}
cmake --build "$build" --target bench_open_fetch >/dev/null
runs=${RUNS:-15}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

make_db() {  # file rows
  isql-fb -q <<SQL >/dev/null
create database '$1' user 'SYSDBA' page_size 8192 default character set UTF8;
create table BIG (ID integer not null primary key, V varchar(40), N numeric(18,4));
commit;
set term ^ ;
execute block as declare i integer = 0; begin
  while (i < $2) do begin insert into BIG values (:i, 'linha ' || :i, :i * 1.5); i = i + 1; end
end^
set term ; ^
commit;
SQL
}

source bench/timing.sh

isql_fetch() {
  printf 'set rowcount 50;\nselect * from BIG;\n' | isql-fb -q -user SYSDBA "$1"
}

for rows in 10000 1000000; do
  db="$dir/big$rows.fdb"
  make_db "$db" "$rows"
  ours=$(median_ms "$build/bin/bench_open_fetch" "$db" BIG)
  theirs=$(median_ms isql_fetch "$db")
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "%.2f", a/b}')
  printf '%8d rows: ours %7s ms   isql-fb %7s ms   ratio %s\n' "$rows" "$ours" "$theirs" "$ratio"
done
