#!/usr/bin/env bash
# An office on one server: K clerks, each its own process and connection, post
# at once on a loopback Firebird server of the benchmark's own (port $PORT,
# default 3059, never the tests' 3050; stopped on exit): ENTRIES (default 200)
# entries each through the entry window's dataset, a DCTF record for each and an
# edit of one of its own rows every fifth entry (bench/Office.cpp). Prints the
# round trips of one post (a clerk alone, counted under strace), each clerk's
# p50/p99/worst post latency and the office's, then checks every row; a wrong
# or missing row fails the run.
# Then F1's DCTF grid (every record of the table) opened over tables of 100 to
# 10,000 records, the size the office's table reaches: its time and the CPU it
# takes in the clerk's process and in the server, which grow with the table.
# ASYNC=1 turns the database's forced writes off, to see what waiting for the
# disk costs (an office's database keeps them on).
# Floor: the same clerk alone on the same server (K=1, run first): the same posts, nobody to contend with.
#   bash bench/office.sh          # K = 20 and 50
#   bash bench/office.sh 8 50     # the sizes named
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/setup.sh bench_office
port=${PORT:-3059}
entries=${ENTRIES:-200}
sizes=${*:-20 50}

# The server's own root: its settings, a security database whose SYSDBA password
# only this run knows, and its lock and temporary folders.
export XDG_RUNTIME_DIR="$dir/xdg"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
fb="$dir/fb"
mkdir -p "$fb/lock" "$fb/tmp"
cp /etc/firebird/3.0/plugins.conf /etc/firebird/3.0/fbintl.conf "$fb/"
cp /usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg "$fb/"
: > "$fb/databases.conf"
cat > "$fb/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $fb/security3.fdb
ServerMode = Super
CONF
export CTB_DB_PASSWORD
CTB_DB_PASSWORD=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-20)
FIREBIRD=$fb isql-fb -q <<SQL >/dev/null
create database '$fb/security3.fdb' user 'SYSDBA';
create user SYSDBA password '$CTB_DB_PASSWORD' using plugin Srp;
commit;
SQL

server=
stop_server() {
  if [[ -n $server ]]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  server=
}
trap 'stop_server; rm -rf "$dir"' EXIT
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
if port_open; then echo "port $port is taken: PORT=... picks another" >&2; exit 1; fi
FIREBIRD=$fb FIREBIRD_LOCK=$fb/lock FIREBIRD_TMP=$fb/tmp /usr/sbin/firebird -p "$port" >"$fb/server.out" 2>&1 &
server=$!
for _ in $(seq 60); do port_open && break; sleep 0.5; done
port_open || { echo "the server did not start on $port" >&2; cat "$fb/server.out" >&2; exit 1; }

# The schema and 200 analytic accounts of company 1; each run gets a fresh copy.
base="$dir/base.fdb"
build_schema_db "$base"
add_accounts "$base" 200
if [[ ${ASYNC:-0} == 1 ]]; then gfix -write async -user SYSDBA "$base"; fi

office() {  # clients
  local k=$1 run="$dir/run-$1" db="$dir/office-$1.fdb" c t0 t1 failed=0 pids=()
  rm -rf "$run"; mkdir -p "$run"
  cp "$base" "$db"
  for c in $(seq "$k"); do
    "$build/bin/bench_office" "127.0.0.1/$port:$db" "$c" "$entries" "$run" >"$run/out-$c" 2>"$run/err-$c" &
    pids+=($!)
  done
  while (( $(find "$run" -name 'ready-*' | wc -l) < k )); do
    for c in "${pids[@]}"; do
      kill -0 "$c" 2>/dev/null || { echo "a client failed before it started:" >&2; cat "$run"/err-* >&2; return 1; }
    done
    sleep 0.1
  done
  t0=$(date +%s%N); touch "$run/go"
  for c in "${pids[@]}"; do wait "$c" || failed=1; done
  t1=$(date +%s%N)
  if (( failed )); then echo "a client failed:" >&2; cat "$run"/err-* >&2; return 1; fi
  if (( k > 1 )); then sort "$run"/out-* | sed 's/^/  /'; fi
  cat "$run"/lat-* | sort -g | awk -v k="$k" -v s=$(( (t1 - t0) / 1000000 )) '
    {a[NR] = $1} END {
      p50 = a[int((NR * 50 + 99) / 100)]; p99 = a[int((NR * 99 + 99) / 100)]
      printf "K=%-3d %6d posts in %6.2f s   p50 %6.2f ms   p99 %6.2f ms   worst %7.2f ms", k, NR, s / 1000, p50, p99, a[NR]
    }'
  printf '   worst client p99 %s ms\n' "$(awk '{print $9}' "$run"/out-* | sort -g | tail -1)"
  "$build/bin/bench_office" "127.0.0.1/$port:$db" check "$k" "$entries" | sed 's/^/  /'
  rm -f "$db"
}

# The round trips of one post: one clerk alone under strace, its sends to the
# server counted (each request it waits on is one send), with ENTRIES entries
# and with twice as many; the difference over the difference in posts leaves the
# attach and the clerk's opening reads out.
round_trips() {
  local e run db sends=() posts=()
  for e in "$entries" $(( 2 * entries )); do
    run="$dir/rt-$e" db="$dir/rt-$e.fdb"
    mkdir -p "$run"; cp "$base" "$db"; touch "$run/go"
    strace -f -qq -c -e trace=sendto,sendmsg -o "$run/strace" \
      "$build/bin/bench_office" "127.0.0.1/$port:$db" 1 "$e" "$run" >"$run/out" 2>"$run/err" ||
      { echo "the counted clerk failed:" >&2; cat "$run/err" >&2; return 1; }
    sends+=("$(awk '$NF == "sendto" || $NF == "sendmsg" {n += $4} END {print n + 0}' "$run/strace")")
    posts+=("$(wc -l < "$run/lat-1")")
    rm -f "$db"
  done
  awk -v a="${sends[0]}" -v b="${sends[1]}" -v pa="${posts[0]}" -v pb="${posts[1]}" 'BEGIN {
    printf "round trips a post: %.1f (a clerk alone: %d sends over %d posts, %d over %d)\n", (b - a) / (pb - pa), a, pa, b, pb }'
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
round_trips
grid
office 1
for k in $sizes; do office "$k"; done
