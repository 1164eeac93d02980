#!/usr/bin/env bash
# scripts/test beside the machine's packaged Firebird service: the service running
# with a SYSDBA password of its own, the whole test run passes, and afterwards the
# service still runs and answers with that password. Not a ctest entry (it runs
# scripts/test); run it as root on a machine whose service may be changed, e.g.
#   sudo bash tests/support/packaged_service_untouched.sh -R schema
# Further arguments go to scripts/test. The service's password is set to one made
# here and left so (it was changed anyway); a service found stopped is stopped
# again at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" -eq 0 ] || { echo "run as root: it sets the packaged service's password" >&2; exit 2; }
./scripts/setup --server

service=/etc/init.d/firebird3.0
security=/var/lib/firebird/3.0/system/security3.fdb
# A login through the services manager: no database of the service is opened.
answers() {  # password
  ISC_USER=SYSDBA ISC_PASSWORD="$1" fbsvcmgr 127.0.0.1/3050:service_mgr info_server_version >/dev/null 2>&1
}

was_running=0
pidof fbguard >/dev/null 2>&1 && was_running=1
[ "$was_running" -eq 1 ] && "$service" stop >/dev/null
own=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-20)
printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$own" |
  isql-fb -q -user SYSDBA "$security" >/dev/null
chown firebird:firebird "$security"
"$service" start >/dev/null
for _ in $(seq 60); do answers "$own" && break; sleep 0.5; done
answers "$own" || { echo "FAILED: the packaged service does not answer with its own password before the run" >&2; exit 1; }

status=0
./scripts/test "$@" || status=$?

result=0
if ! pidof fbguard >/dev/null 2>&1; then
  echo "FAILED: the packaged service no longer runs after the test run"; result=1
elif ! answers "$own"; then
  echo "FAILED: the packaged service no longer answers with its own password"; result=1
else
  echo "ok: the packaged service still runs and answers with its own password"
fi
[ "$was_running" -eq 0 ] && "$service" stop >/dev/null
if [ "$status" -ne 0 ]; then echo "FAILED: scripts/test ended with status $status"; result=1; fi
exit "$result"
