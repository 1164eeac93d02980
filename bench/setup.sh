# Sourced first by the benchmark scripts, from the project folder, with the
# targets to build: the build folder ($BUILD_DIR, default build), RUNS (default
# $runs_default, else 5), a temporary folder $dir removed on exit, the offscreen
# platform, median_ms, build_schema_db, build_balances_db and against_floor.
build=${BUILD_DIR:-build}
cmake --build "$build" --target "$@" >/dev/null
runs=${RUNS:-${runs_default:-5}}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen
source bench/timing.sh
source bench/balances_db.sh

# One line: the medians of the floor ($dir/floor.sql through isql-fb) and of the
# program (DATABASE YEAR), their ratio and what one more run of it prints.
against_floor() {  # size db program
  local size=$1 db=$2 program=$3 floor ours
  floor_run() { isql-fb -q -ch UTF8 -user SYSDBA -i "$dir/floor.sql" "$db"; }
  ours_run() { "$build/bin/$program" "$db" 2024; }
  ours_run >/dev/null
  floor=$(median_ms floor_run)
  ours=$(median_ms ours_run)
  printf '%8s postings  floor %8s ms  ours %8s ms (ratio %s)  (inside: %s)\n' \
    "$size" "$floor" "$ours" "$(awk -v a="$ours" -v b="$floor" 'BEGIN {printf "%.2f", a/b}')" "$(ours_run)"
}
