# A Firebird server of our own, for the server-mode tests (scripts/test) and the
# benchmarks that need one (bench/office.sh). Sourced.
#
#   fb_server_start ROOT [PORT]   starts it; leaves FB_SERVER_ROOT, FB_SERVER_PORT,
#                                 FB_SERVER_PID and FB_SERVER_PASSWORD set
#   fb_server_launch              starts it again on the same root and port after
#                                 it was killed (a test of a lost server)
#   fb_server_stop                stops it and removes ROOT
#
# Everything it has is under ROOT: its settings, a security database whose
# SYSDBA password is generated for the run (it reaches the callers through
# FB_SERVER_PASSWORD and is never printed), its lock and temporary folders, its
# log and ROOT/data for the databases. It listens on 127.0.0.1 only, on PORT or
# else on a free port, and runs as whoever starts it: no root is needed. The
# machine's packaged service, its password, its databases, its lock folder and
# its log are never touched, and an embedded engine or another server on the
# machine cannot hold anything it needs.
#
# It ends with the shell that started it, however that shell ends: the server
# gets SIGKILL when its parent dies (a run killed with SIGKILL leaves no server
# behind), and a server still running from an earlier run in the same ROOT is
# ended before the folder is used again.

FB_SERVER_BIN=${FB_SERVER_BIN:-/usr/sbin/firebird}
# The machine's Firebird log, whose place the packaged build fixes for every
# engine it runs: ours writes its own log there, seen through a mount of ours.
FB_MACHINE_LOG_DIR=/var/log/firebird

# The Firebird files the private root copies or points to: the messages, the
# settings of the plugins and of the character sets, and the character sets.
fb_lib_dir() {
  local d
  for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0 /usr/lib64/firebird/3.0; do
    [ -f "$d/firebird.msg" ] && { echo "$d"; return 0; }
  done
  return 1
}

fb_port_open() {  # port
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# What a command of the private root runs under: where the machine's log folder
# exists and a mount namespace can be had (as root), that folder replaced by
# ROOT/log for the command alone. The command keeps its process (no fork), so a
# server started in the background is $!.
fb_root_prefix() {
  FB_ROOT_PREFIX=()
  if [ -d "$FB_MACHINE_LOG_DIR" ] && [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    FB_ROOT_PREFIX=(unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh
                    "$FB_SERVER_ROOT/log" "$FB_MACHINE_LOG_DIR")
  fi
}

# SYSDBA can log in with the run's password: the server on the port is ours.
fb_server_answers() {
  echo "select 1 from rdb\$database;" |
    ISC_USER=SYSDBA ISC_PASSWORD="$FB_SERVER_PASSWORD" \
      isql-fb -q "127.0.0.1/$FB_SERVER_PORT:$FB_SERVER_ROOT/security3.fdb" >/dev/null 2>&1
}

# The port is given here only: the server's -p option would also make it listen
# on every interface, whatever RemoteBindAddress says.
fb_write_conf() {  # port
  cat > "$FB_SERVER_ROOT/firebird.conf" <<CONF
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $FB_SERVER_ROOT/security3.fdb
ServerMode = Super
CONF
}

# The server of an earlier run in this root, still running (its run was killed
# before it could stop it): ended, so that nothing holds the folder about to be
# emptied. Only a process whose FIREBIRD is this root is taken for it.
fb_server_end_stale() {
  local pid
  pid=$(cat "$FB_SERVER_ROOT/server.pid" 2>/dev/null) || return 0
  if [ -n "$pid" ] && tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$FB_SERVER_ROOT"; then
    kill -9 "$pid" 2>/dev/null
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  fi
  rm -f "$FB_SERVER_ROOT/server.pid"
}

# The server on the root's settings, in the background; SIGKILL reaches it when
# the shell that started it dies.
fb_server_launch() {
  local deathsig=()
  command -v setpriv >/dev/null && deathsig=(setpriv --pdeathsig KILL)
  FIREBIRD="$FB_SERVER_ROOT" FIREBIRD_LOCK="$FB_SERVER_ROOT/lock" FIREBIRD_TMP="$FB_SERVER_ROOT/tmp" \
    "${FB_ROOT_PREFIX[@]}" "${deathsig[@]}" "$FB_SERVER_BIN" >>"$FB_SERVER_ROOT/log/server.out" 2>&1 &
  FB_SERVER_PID=$!
  echo "$FB_SERVER_PID" > "$FB_SERVER_ROOT/server.pid"
}

# Waits until the server answers, a minute at most; false when it died or did not.
fb_server_wait() {
  local waited=0
  until fb_server_answers; do
    if ! kill -0 "$FB_SERVER_PID" 2>/dev/null || [ "$waited" -ge 120 ]; then
      return 1
    fi
    sleep 0.5; waited=$((waited + 1))
  done
}

fb_server_stop() {
  if [ -n "${FB_SERVER_PID:-}" ]; then
    kill "$FB_SERVER_PID" 2>/dev/null || true
    local waited=0
    while kill -0 "$FB_SERVER_PID" 2>/dev/null && [ "$waited" -lt 100 ]; do
      sleep 0.1; waited=$((waited + 1))
    done
    kill -9 "$FB_SERVER_PID" 2>/dev/null || true
    wait "$FB_SERVER_PID" 2>/dev/null || true
  fi
  FB_SERVER_PID=
  [ -n "${FB_SERVER_ROOT:-}" ] && rm -rf "$FB_SERVER_ROOT"
  FB_SERVER_ROOT=
}

fb_server_start() {  # root [port]
  local lib
  [ -x "$FB_SERVER_BIN" ] || { echo "$FB_SERVER_BIN is missing (scripts/setup --server installs it)" >&2; return 1; }
  lib=$(fb_lib_dir) || { echo "the Firebird library folder was not found" >&2; return 1; }
  FB_SERVER_ROOT=$(mkdir -p "$1" && cd "$1" && pwd) || return 1
  fb_server_end_stale
  rm -rf "${FB_SERVER_ROOT:?}"/*
  mkdir -p "$FB_SERVER_ROOT"/{lock,tmp,log,data}
  chmod 0700 "$FB_SERVER_ROOT"
  cp "$lib/firebird.msg" "$FB_SERVER_ROOT/"
  ln -s "$lib/intl" "$FB_SERVER_ROOT/intl"
  cp /etc/firebird/3.0/plugins.conf /etc/firebird/3.0/fbintl.conf "$FB_SERVER_ROOT/"
  : > "$FB_SERVER_ROOT/databases.conf"
  fb_root_prefix
  # The settings first: isql makes the user in the security database they name.
  fb_write_conf 0
  FB_SERVER_PASSWORD=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-20)
  printf "create database '%s' user 'SYSDBA';\ncreate user SYSDBA password '%s' using plugin Srp;\ncommit;\n" \
    "$FB_SERVER_ROOT/security3.fdb" "$FB_SERVER_PASSWORD" |
    FIREBIRD="$FB_SERVER_ROOT" FIREBIRD_LOCK="$FB_SERVER_ROOT/lock" FIREBIRD_TMP="$FB_SERVER_ROOT/tmp" \
      "${FB_ROOT_PREFIX[@]}" isql-fb -q >/dev/null 2>"$FB_SERVER_ROOT/log/security.err" ||
    { echo "the server's security database could not be made:" >&2; cat "$FB_SERVER_ROOT/log/security.err" >&2; return 1; }

  local tries
  for tries in 1 2 3 4 5; do
    if [ -n "${2:-}" ]; then
      FB_SERVER_PORT=$2
    else
      FB_SERVER_PORT=$((20000 + RANDOM % 30000))
    fi
    if fb_port_open "$FB_SERVER_PORT"; then
      [ -n "${2:-}" ] && { echo "port $FB_SERVER_PORT is taken" >&2; return 1; }
      continue
    fi
    fb_write_conf "$FB_SERVER_PORT"
    fb_server_launch
    fb_server_wait && return 0
    # Another listener took the port meanwhile, or the server did not start.
    kill -9 "$FB_SERVER_PID" 2>/dev/null; wait "$FB_SERVER_PID" 2>/dev/null
    FB_SERVER_PID=
    [ -n "${2:-}" ] && break
  done
  echo "the Firebird server did not start:" >&2
  cat "$FB_SERVER_ROOT/log/server.out" "$FB_SERVER_ROOT"/log/*.log >&2 2>/dev/null
  return 1
}
