# Sourced first by the benchmark scripts, from the project folder, with the
# targets to build: the build folder ($BUILD_DIR, default build), RUNS (default
# $runs_default, else 5), a temporary folder $dir removed on exit, the offscreen
# platform, median_ms and build_balances_db.
build=${BUILD_DIR:-build}
cmake --build "$build" --target "$@" >/dev/null
runs=${RUNS:-${runs_default:-5}}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen
source bench/timing.sh
source bench/balances_db.sh
