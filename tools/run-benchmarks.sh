#!/usr/bin/env bash
# Runs every benchmark binary of a build tree briefly and prints its ratios,
# then counts the composer's own instructions.
set -euo pipefail
build=${1:-build/bench}
shopt -s nullglob
for b in "$build"/bin/*_bench; do
  echo "== $(basename "$b")"
  # Interleaved repetitions: each goal is judged by the median of the paired
  # repetitions' ratios.
  "$b" --benchmark_min_time="${IDMINT_BENCH_MIN_TIME:-0.1}" --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_color=false
done
echo "== identity_instructions (callgrind)"
bash "$(dirname "$0")/count-instructions.sh" "$build"
