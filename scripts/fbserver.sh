# Loopback Firebird server for the server-mode tests. Sourced by scripts/test.
# Starts the packaged server with a fresh SYSDBA password that only the test run
# knows (it reaches the tests through the environment and is never printed).

FB_SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
FB_TEST_DIR=/var/lib/firebird/3.0/data/ctb-tests
FB_INIT=/etc/init.d/firebird3.0

fb_server_stop() {
  if pidof fbguard >/dev/null 2>&1; then
    "$FB_INIT" stop >/dev/null 2>&1 || true
  fi
  rm -rf "$FB_TEST_DIR"
}

fb_port_open() {
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

fb_server_start() {
  [ "$(id -u)" -eq 0 ] || { echo "not root: cannot start the Firebird server" >&2; return 1; }
  ./scripts/setup --server || return 1
  [ -x "$FB_INIT" ] || { echo "$FB_INIT is missing" >&2; return 1; }

  # The security database is held by a running server: stop it before changing the password.
  if pidof fbguard >/dev/null 2>&1; then
    "$FB_INIT" stop >/dev/null 2>&1 || return 1
  fi
  local pw
  pw=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-20)
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$pw" \
    | isql-fb -q -user SYSDBA "$FB_SECURITY_DB" >/dev/null || { echo "could not set the SYSDBA password" >&2; return 1; }
  chown firebird:firebird "$FB_SECURITY_DB"

  "$FB_INIT" start >/dev/null 2>&1 || { echo "the Firebird server did not start" >&2; return 1; }
  local waited=0
  until fb_port_open; do
    sleep 0.5; waited=$((waited + 1))
    if [ "$waited" -ge 60 ]; then echo "the Firebird server is not listening on 3050" >&2; return 1; fi
  done

  rm -rf "$FB_TEST_DIR"
  mkdir -p "$FB_TEST_DIR"
  chown firebird:firebird "$FB_TEST_DIR"
  chmod 0770 "$FB_TEST_DIR"
  export CTB_TEST_SERVER="localhost:$FB_TEST_DIR"
  export CTB_TEST_SERVER_USER=SYSDBA
  export CTB_TEST_SERVER_PASSWORD="$pw"
}
