#!/usr/bin/env bash
# Runs every benchmark binary of a build tree briefly and prints its ratios.
set -euo pipefail
build=${1:-build/bench}
shopt -s nullglob
for b in "$build"/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time="${IDMINT_BENCH_MIN_TIME:-0.05}" --benchmark_format=console
done
