# Sourced by the benchmark scripts: wall times in ms, their median, and ratios.
elapsed_ms() {  # command...: runs it once, output thrown away, prints its wall time
  local t0 t1
  t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}
median() {  # numbers...
  printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
ratio() {  # a b
  awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'
}
# The median wall time, in ms, of $runs runs.
median_ms() {  # command...
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]/1000}'
}
