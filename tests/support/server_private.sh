#!/usr/bin/env bash
# The tests' own server (scripts/fbserver.sh) is theirs alone:
#
# - it listens on 127.0.0.1 only: every listening socket on its port, read from
#   the kernel's tables (/proc/net/tcp and tcp6), is bound to 127.0.0.1; the
#   run's own server (CTB_TEST_SERVER) is checked too when there is one;
# - it ends with the shell that started it: that shell killed with SIGKILL, the
#   server is gone within seconds; and a server left running in a root is ended
#   by the next start in the same root.
#
# Where no server can be started, it says so and ctest counts the entry skipped.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
keeper=
trap '[ -n "$keeper" ] && kill -9 "$keeper" 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Every listening TCP socket on the port, as "address" lines: 0100007F for
# 127.0.0.1; an IPv6 socket shows its 32 hex digits.
listeners() {  # port
  local hex
  hex=$(printf '%04X' "$1")
  awk -v p="$hex" 'FNR > 1 && $4 == "0A" { split($2, a, ":"); if (a[2] == p) print a[1] }' /proc/net/tcp /proc/net/tcp6
}

only_loopback() {  # port what
  local found
  found=$(listeners "$1")
  if [ -z "$found" ]; then
    fail "$2: nothing listens on port $1"
  elif [ -n "$(grep -vx 0100007F <<<"$found")" ]; then
    fail "$2 listens on port $1 beyond 127.0.0.1: $(paste -sd' ' <<<"$found")"
  else
    echo "ok: $2 listens on 127.0.0.1:$1 only"
  fi
}

# Ended: no such process, or one that has died and waits to be reaped.
alive() {  # pid
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}

gone_within() {  # pid seconds
  local waited=0
  while alive "$1"; do
    (( waited >= $2 * 10 )) && return 1
    sleep 0.1; waited=$((waited + 1))
  done
}

if [[ ${CTB_TEST_SERVER:-} =~ ^127\.0\.0\.1/([0-9]+): ]]; then
  only_loopback "${BASH_REMATCH[1]}" "the run's server"
fi

# A shell that starts a server in the root and then only waits on it, as a test
# run does: its pid in $keeper, the server's in $server, the port in $port.
start_keeper() {
  rm -f "$work/started"
  bash -c 'source "$1/../../scripts/fbserver.sh"
           fb_server_start "$2/fb" 2>"$2/start.err" || exit 1
           echo "$FB_SERVER_PID $FB_SERVER_PORT" > "$2/started"
           wait' sh "$here" "$work" &
  keeper=$!
  until [ -s "$work/started" ]; do
    if ! kill -0 "$keeper" 2>/dev/null; then
      cat "$work/start.err"
      echo "NOTICE: no Firebird server could be started; SKIPPED"
      exit 0
    fi
    sleep 0.1
  done
  read -r server port < "$work/started"
}

start_keeper
only_loopback "$port" "a server started by scripts/fbserver.sh"

# Its run still going (or unable to end it), the next start in the same root
# ends it before emptying the folder.
first=$server
bash -c 'source "$1/../../scripts/fbserver.sh"
         fb_server_start "$2/fb" 2>"$2/start.err" && fb_server_stop' sh "$here" "$work" ||
  fail "a start over a running server's root failed: $(cat "$work/start.err")"
if gone_within "$first" 10; then
  echo "ok: a server still running in its root was ended by the next start there"
else
  fail "server $first still runs after the next start in its root"
  kill -9 "$first" 2>/dev/null
fi
kill -9 "$keeper" 2>/dev/null; wait "$keeper" 2>/dev/null; keeper=

start_keeper
kill -9 "$keeper"
wait "$keeper" 2>/dev/null
keeper=
if gone_within "$server" 10; then
  echo "ok: the server ended with the shell that started it (SIGKILL)"
else
  fail "server $server still runs after the shell that started it was killed"
  kill -9 "$server" 2>/dev/null
fi
exit "$failed"
