#!/usr/bin/env bash
# Measures Quenmar.exe under Wine: runs the benchmark driver, bench/run-benchmarks.sh, which
# prints one table of figures and writes it to build/bench/results.md.
#
#   scripts/bench.sh
exec "$(dirname "$0")/../bench/run-benchmarks.sh" "$@"
