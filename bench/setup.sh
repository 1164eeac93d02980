# Sourced first by the benchmark scripts, from the project folder, with the
# targets to build. Prints the script's "# Floor:" line (every benchmark has
# one) and gives the build folder ($BUILD_DIR, default build), RUNS (default
# $runs_default, else 5), a temporary folder $dir removed on exit, the offscreen
# platform, the timing helpers (bench/timing.sh), build_schema_db,
# build_balances_db, install_missing, interleaved, against_floor, against_own_sql
# and rounds_from_copies.
build=${BUILD_DIR:-build}
# The script's own "# Floor:" line first: what its floor does and leaves out.
sed -n 's/^# \(Floor: .*\)/\1/p' "$0"
cmake --build "$build" --target "$@" >/dev/null
runs=${RUNS:-${runs_default:-5}}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen
source bench/timing.sh
source bench/balances_db.sh

# Debian's packages of the tools named, those not installed yet.
install_missing() {  # tool...
  local missing=() t
  for t in "$@"; do command -v "$t" >/dev/null || missing+=("$t"); done
  (( ${#missing[@]} )) || return 0
  apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 ||
    { apt-get update -q >/dev/null && apt-get install -y -q "${missing[@]}" >/dev/null; }
}

# One line: the caller's floor_run and ours_run in turn, RUNS rounds after one
# not counted: their medians, the median of the round-by-round ratios and what
# ours printed in its last run, after `label`.
interleaved() {  # label
  local floor_t=() ours_t=() pairs=() f o round
  for round in $(seq 0 "$runs"); do
    f=$(elapsed_ms floor_run)
    o=$(elapsed_ms ours_run)
    (( round == 0 )) && continue
    floor_t+=("$f") ours_t+=("$o") pairs+=("$(ratio "$o" "$f")")
  done
  printf '%s  floor %6s ms  ours %6s ms  ratio %s (rounds: %s)  (inside: %s)\n' \
    "$1" "$(median "${floor_t[@]}")" "$(median "${ours_t[@]}")" "$(median "${pairs[@]}")" \
    "$(printf '%s\n' "${pairs[@]}" | sort -g | paste -sd' ')" "$(ours_run 2>/dev/null)"
}

# One line: the floor ($dir/floor.sql through isql-fb) and the program (DATABASE
# YEAR) in turn, as interleaved() times them.
against_floor() {  # size db program
  local size=$1 db=$2 program=$3
  floor_run() { isql-fb -q -ch UTF8 -user SYSDBA -i "$dir/floor.sql" "$db"; }
  ours_run() { "$build/bin/$program" "$db" 2024; }
  interleaved "$(printf '%8s postings' "$size")"
}

# One line: the command (run with --sql it prints the statements it runs) and
# isql-fb running those statements, RUNS runs each: their medians, the ratio and
# what the command measures inside.
against_own_sql() {  # label db command...
  local label=$1 db=$2 ours theirs
  shift 2
  local sql="$dir/$label.sql"
  "$@" --sql > "$sql"
  isql_run() { isql-fb -q -ch UTF8 -user SYSDBA -i "$sql" "$db"; }
  ours=$(median_ms "$@")
  theirs=$(median_ms isql_run)
  printf '%-9s ours %8s ms   isql-fb %8s ms   ratio %s   (inside: %s)\n' "$label" "$ours" "$theirs" \
    "$(ratio "$ours" "$theirs")" "$("$@")"
}

# One line: the caller's floor_run and ours_run in turn, each round from fresh
# copies of $base ($dir/ours.fdb, $dir/floor.fdb), RUNS rounds after one not
# counted, that one checked by the caller's same_rows: their medians, the median
# of the round-by-round ratios and what ours printed inside.
rounds_from_copies() {
  local floor_t=() ours_t=() pairs=() f o round
  for round in $(seq 0 "$runs"); do
    cp "$base" "$dir/ours.fdb"
    cp "$base" "$dir/floor.fdb"
    f=$(elapsed_ms floor_run)
    o=$(elapsed_ms ours_run)
    if (( round == 0 )); then
      same_rows || { echo "the floor wrote other rows" >&2; exit 1; }
      continue
    fi
    floor_t+=("$f") ours_t+=("$o") pairs+=("$(ratio "$o" "$f")")
  done
  cp "$base" "$dir/ours.fdb"
  printf 'floor %6s ms  ours %6s ms  ratio %s (rounds: %s)  (inside: %s)\n' \
    "$(median "${floor_t[@]}")" "$(median "${ours_t[@]}")" "$(median "${pairs[@]}")" \
    "$(printf '%s\n' "${pairs[@]}" | sort -g | paste -sd' ')" "$(ours_run 2>/dev/null)"
}
