#!/usr/bin/env bash
# A month's 2,500 cash movements posted through the monthly routines window, without
# and with doubled entries, against the engine interface's floor, in one process,
# interleaved; medians of RUNS rounds (default 7). ESCRITA_FORCADA=1: forced writes on.
# Floor: the engine's own interface, each statement prepared once: the same selection, lookups, writes and commits; it leaves out the window and the data layer.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=7
source bench/setup.sh bench_fluxo_caixa_lancamento
"$build/bin/bench_fluxo_caixa_lancamento" --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true 2> /dev/null | grep _median
