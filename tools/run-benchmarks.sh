#!/usr/bin/env bash
# Runs every benchmark binary of a build tree briefly, then counts the
# composer's own instructions. The tables and every verdict go to the report
# file <build>/benchmark-report.txt; the terminal gets one line a binary, its
# verdict summary. The benchmarks report; they do not fail.
#   run-benchmarks.sh [build folder]
set -euo pipefail
build=${1:-build/bench}
report=$build/benchmark-report.txt
shopt -s nullglob
: >"$report"
one=$(mktemp)
trap 'rm -f "$one"' EXIT
for b in "$build"/bin/*_bench; do
  # Interleaved repetitions: each goal is judged by the median of the paired
  # repetitions' ratios.
  "$b" --benchmark_min_time="${IDMINT_BENCH_MIN_TIME:-0.1}" --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_color=false >"$one" 2>&1 || true
  { echo "== $(basename "$b")"; cat "$one"; } >>"$report"
  verdict=$(grep -E '^(all goals met|[0-9]+ goal verdicts missed)' "$one" | tail -1)
  printf 'benchmark %-24s %s\n' "$(basename "$b"):" "${verdict:-no verdict (see the report)}"
done
echo "== identity_instructions (callgrind)" >>"$report"
bash "$(dirname "$0")/count-instructions.sh" "$build" >>"$report" 2>&1 || true
printf 'benchmark %-24s %s\n' "instructions:" \
  "$(sed -n 's/^composer own work: .*(goal \(.*\))$/goal \1/p' "$report" | tail -1)"
echo "benchmark report: $report"
