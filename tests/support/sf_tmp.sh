#!/usr/bin/env bash
# The server suites against a server of the tests' own (scripts/fbserver.sh) that
# fails them, checked to fail with the server's message and never to crash:
#
#   server_failures.sh refused SUITE...  the run's password is not the server's:
#                                        each suite fails before any test, naming
#                                        the refusal
#   server_failures.sh stopped SUITE [TESTS]
#                                        the server killed (SIGKILL) once the
#                                        suite's first test has passed: the suite
#                                        ends, its later tests failed with the
#                                        lost connection; TESTS (a gtest filter)
#                                        runs those tests over and over instead,
#                                        so that the server goes while one runs
#
# A suite that ends on a signal, or with a status other than a failed run's (1),
# fails the check, and so does one whose output lacks the words only a lost
# server makes the client print. Where no server can be started, it says so and ctest counts
# the entry skipped.
set -uo pipefail
source "$(dirname "$0")/../../scripts/fbserver.sh"

mode=$1
shift
work=$(mktemp -d)
trap 'fb_server_stop; rm -rf "$work"' EXIT
if ! fb_server_start "$work/fb" 2>"$work/start.err"; then
  cat "$work/start.err"
  echo "NOTICE: no Firebird server could be started; SKIPPED"
  exit 0
fi
export QT_QPA_PLATFORM=offscreen CTB_TEST_BACKEND=server CTB_TEST_SERVER_USER=SYSDBA
export CTB_TEST_SERVER="127.0.0.1/$FB_SERVER_PORT:$FB_SERVER_ROOT/data"

failed=0
# A suite's end: a failed run's status, the expected text in its output.
check() {  # suite status output pattern
  local name
  name=$(basename "$1")
  if (( $2 > 128 )); then
    echo "FAILED: $name ended on signal $(( $2 - 128 ))"; failed=1
  elif (( $2 != 1 )); then
    echo "FAILED: $name ended with status $2, not a failed run's 1"; failed=1
  elif ! grep -Eq "$4" "$3"; then
    echo "FAILED: $name did not report the server's message (/$4/)"; failed=1
  else
    echo "ok: $name failed with the server's message, no crash"
  fi
}

case $mode in
refused)
  export CTB_TEST_SERVER_PASSWORD="x$FB_SERVER_PASSWORD"
  for suite in "$@"; do
    timeout 600 "$suite" >"$work/out" 2>&1
    status=$?
    check "$suite" "$status" "$work/out" "user name and password are not defined"
    if grep -q '^\[ *OK *\]' "$work/out"; then echo "FAILED: $(basename "$suite") ran tests"; failed=1; fi
  done
  ;;
stopped)
  export CTB_TEST_SERVER_PASSWORD=$FB_SERVER_PASSWORD
  suite=$1
  if [ -n "${2:-}" ]; then export GTEST_FILTER=$2 GTEST_REPEAT=1000; fi
  timeout 1200 gdb -q -batch -ex run -ex bt --args "$suite" >"$work/out" 2>&1 &
  pid=$!
  until grep -q '^\[ *OK *\]' "$work/out"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "FAILED: $(basename "$suite") ended before its first test passed:"; cat "$work/out"; exit 1
    fi
    sleep 0.2
  done
  # Into the next test, then the server goes.
  sleep 1
  kill -9 "$FB_SERVER_PID"
  wait "$pid"
  status=$?
  check "$suite" "$status" "$work/out" \
    'Error (reading|writing) data (from|to) the connection|Unable to complete network request to host "127\.0\.0\.1"'
  if ! grep -q '^\[  FAILED  \]' "$work/out"; then echo "FAILED: no test failed"; failed=1; fi
  ;;
*)
  echo "usage: $0 refused SUITE... | stopped SUITE [TESTS]" >&2
  exit 2
  ;;
esac
if (( failed )); then
  echo "--- the last suite's output:"
  grep -A30 "SIGSEGV" "$work/out"
fi
exit "$failed"
