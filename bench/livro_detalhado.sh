#!/usr/bin/env bash
# A month's 2,000 detailed fiscal-book rows imported through the monthly routines window
# against the engine interface's floor, in one process, interleaved; medians of
# RUNS rounds (default 7). ESCRITA_FORCADA=1: forced writes on.
# Floor: the engine's own interface, each statement prepared once: the same checks, selection, lookups, pairs and commits; it leaves out the window and the data layer.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=7
source bench/setup.sh bench_livro_detalhado
"$build/bin/bench_livro_detalhado" --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true 2> /dev/null | grep _median
