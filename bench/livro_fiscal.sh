#!/usr/bin/env bash
# A month's 2,500 fiscal-book lines imported through the monthly routines window
# against the engine interface's floor, in one process, interleaved; medians of
# RUNS rounds (default 7). ESCRITA_FORCADA=1: forced writes on.
# Floor: the engine's own interface, each statement prepared once: the window's selection, each line's pair, back-pointer and commit; a second floor adds our three lookups per line.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=7
source bench/setup.sh bench_livro_fiscal
"$build/bin/bench_livro_fiscal" --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true 2> /dev/null | grep _median
