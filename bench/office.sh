#!/usr/bin/env bash
# An office on one server: K clerks, each its own process and connection, post
# at once on a Firebird server of the benchmark's own (scripts/fbserver.sh, as the
# tests run theirs: its own root, a free port of 127.0.0.1 or PORT; stopped on
# exit): ENTRIES (default 200)
# entries each through the entry window's dataset, a DCTF record for each and an
# edit of one of its own rows every fifth entry (bench/Office.cpp). Prints the
# round trips of one post on both sides (a clerk alone, counted under strace);
# then F1's DCTF grid (every record of the active company, here all of them) opened over tables of 100 to
# 10,000 records, the size the office's table reaches: its time and the CPU it
# takes in the clerk's process and in the server, which grow with the table;
# then at each K the office's p50/p99/worst post latency, the worst clerk's p99
# and the server's processor time a post, ours and the floor's with their
# ratios and both sides' server time a post beside them, checking every row of
# both; a wrong or missing row fails the run.
# ASYNC=1 turns the database's forced writes off, to see what waiting for the
# disk costs (an office's database keeps them on). VERBOSE=1 prints each clerk's
# line too.
# Floor: at each K, K floor clerks (bench_office floor ... grid) on a fresh copy on the same server, each post sending the statements ours sends (same texts and values, each prepared once) through the data layer alone, with F1's DCTF grid opened before each DCTF record as ours opens it: it leaves out the datasets, windows and rules.
#   bash bench/office.sh          # K = 1, 20 and 50
#   bash bench/office.sh 8 50     # K = 1 and the sizes named
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/setup.sh bench_office
entries=${ENTRIES:-200}
sizes=${*:-20 50}

# The clerks' Qt runtime folder, so they do not warn of a missing one.
export XDG_RUNTIME_DIR="$dir/xdg"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

source scripts/fbserver.sh
trap 'fb_server_stop; rm -rf "$dir"' EXIT
fb_server_start "$dir/fb" ${PORT:-} || exit 1
port=$FB_SERVER_PORT server=$FB_SERVER_PID
export CTB_DB_PASSWORD=$FB_SERVER_PASSWORD

# The schema and 200 analytic accounts of company 1; each run gets a fresh copy.
base="$dir/base.fdb"
build_schema_db "$base"
add_accounts "$base" 200
if [[ ${ASYNC:-0} == 1 ]]; then gfix -write async -user SYSDBA "$base"; fi

# The server's processor time so far, in clock ticks.
server_cpu() { awk '{print $14 + $15}' "/proc/$server/stat"; }

# One office of K clerks, ours or the floor's, on a fresh copy: its line (the
# office's p50, p99 and the server's CPU a post left in $p50, $p99 and $cpu_post
# for the ratios), then the check.

office() {  # clients ours|floor
  local k=$1 side=$2 run="$dir/run-$2-$1" db="$dir/office-$2-$1.fdb" c t0 t1 cpu0 cpu1 worst n ms failed=0 pids=() floor=()
  rm -rf "$run"; mkdir -p "$run"
  cp "$base" "$db"
  [[ $side == floor ]] && floor=(floor)
  for c in $(seq "$k"); do
    "$build/bin/bench_office" "127.0.0.1/$port:$db" "${floor[@]}" "$c" "$entries" "$run" ${floor:+grid} \
      >"$run/out-$c" 2>"$run/err-$c" &
    pids+=($!)
  done
  while (( $(find "$run" -name 'ready-*' | wc -l) < k )); do
    for c in "${pids[@]}"; do
      kill -0 "$c" 2>/dev/null || { echo "a client failed before it started:" >&2; cat "$run"/err-* >&2; return 1; }
    done
    sleep 0.1
  done
  cpu0=$(server_cpu); t0=$(date +%s%N); touch "$run/go"
  for c in "${pids[@]}"; do wait "$c" || failed=1; done
  t1=$(date +%s%N); cpu1=$(server_cpu)
  if (( failed )); then echo "a client failed:" >&2; cat "$run"/err-* >&2; return 1; fi
  if (( k > 1 && ${VERBOSE:-0} == 1 )); then sort "$run"/out-* | sed 's/^/  /'; fi
  read -r p50 p99 worst n < <(cat "$run"/lat-* | sort -g | awk '{a[NR] = $1} END {
    print a[int((NR * 50 + 99) / 100)], a[int((NR * 99 + 99) / 100)], a[NR], NR }')
  ms=$(( (t1 - t0) / 1000000 ))
  cpu_post=$(awk -v cpu="$(( cpu1 - cpu0 ))" -v hz="$(getconf CLK_TCK)" -v n="$n" 'BEGIN { printf "%.2f", cpu * 1000 / hz / n }')
  awk -v k="$k" -v side="$side" -v n="$n" -v ms="$ms" -v p50="$p50" -v p99="$p99" -v worst="$worst" \
    -v clerk="$(awk '{print $9}' "$run"/out-* | sort -g | tail -1)" -v cpu="$(( cpu1 - cpu0 ))" -v hz="$(getconf CLK_TCK)" 'BEGIN {
      printf "K=%-3d %-5s %6d posts in %6.2f s (%4.0f a second)   p50 %6.2f ms   p99 %6.2f ms   worst %7.2f ms", k, side, n, ms / 1000, n * 1000 / ms, p50, p99, worst
      printf "   worst client p99 %s ms   server cpu %.2f ms a post\n", clerk, cpu * 1000 / hz / n }'
  "$build/bin/bench_office" "127.0.0.1/$port:$db" check "$k" "$entries" | sed 's/^/  /'
  rm -f "$db"
}

# The round trips of one post: one clerk alone under strace, its sends to the
# server counted (each request it waits on is one send), with ENTRIES entries
# and with twice as many; the difference over the difference in posts leaves the
# attach and the clerk's opening reads out. The floor's clerk is counted the
# same way, F1's DCTF grid opened as ours opens it: a post that came to send
# more or fewer requests than the floor's copy of it shows as a difference here.
round_trips() {  # ours|floor
  local side=$1 e run db sends=() posts=() floor=()
  [[ $side == floor ]] && floor=(floor)
  for e in "$entries" $(( 2 * entries )); do
    run="$dir/rt-$side-$e" db="$dir/rt-$side-$e.fdb"
    mkdir -p "$run"; cp "$base" "$db"; touch "$run/go"
    strace -f -qq -c -e trace=sendto,sendmsg -o "$run/strace" \
      "$build/bin/bench_office" "127.0.0.1/$port:$db" "${floor[@]}" 1 "$e" "$run" ${floor:+grid} >"$run/out" 2>"$run/err" ||
      { echo "the counted clerk failed:" >&2; cat "$run/err" >&2; return 1; }
    sends+=("$(awk '$NF == "sendto" || $NF == "sendmsg" {n += $4} END {print n + 0}' "$run/strace")")
    posts+=("$(wc -l < "$run/lat-1")")
    rm -f "$db"
  done
  awk -v side="$side" -v a="${sends[0]}" -v b="${sends[1]}" -v pa="${posts[0]}" -v pb="${posts[1]}" 'BEGIN {
    printf "round trips a post, %-5s %.1f (a clerk alone: %d sends over %d posts, %d over %d)\n", side ":", (b - a) / (pb - pa), a, pa, b, pb }' |
    tee "$dir/rt-$side"
}

# The DCTF grid F1 opens, over a table of each size in turn.
grid() {
  local db="$dir/grid.fdb"
  cp "$base" "$db"
  SERVER_PID=$server "$build/bin/bench_office" "127.0.0.1/$port:$db" grid 100 300 1000 3000 10000 | sed 's/^/  /'
  rm -f "$db"
}

install_missing strace
echo "$(date -u +%F) $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $entries entries a clerk," \
  "server on 127.0.0.1:$port, forced writes $([[ ${ASYNC:-0} == 1 ]] && echo off || echo on)"
round_trips ours
round_trips floor
if [[ $(awk '{print $6}' "$dir/rt-ours") != $(awk '{print $6}' "$dir/rt-floor") ]]; then
  echo "WARNING: the floor no longer sends what a post sends: bring bench_office's floor up to the post" >&2
fi
grid
for k in $(printf '%s\n' 1 $sizes | awk '!seen[$1]++'); do  # K=1 first, once
  office "$k" ours; ours50=$p50 ours99=$p99 ourscpu=$cpu_post
  office "$k" floor
  awk -v k="$k" -v a="$ours50" -v b="$p50" -v c="$ours99" -v d="$p99" -v e="$ourscpu" -v f="$cpu_post" 'BEGIN {
    printf "K=%-3d ours / floor: p50 %.2f, p99 %.2f   server cpu a post %.2f / %.2f ms\n", k, a / b, c / d, e, f }'
done
