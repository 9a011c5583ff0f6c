#!/usr/bin/env bash
# Counts the composer's own user-space instructions under callgrind: one dump of
# N compositions, one of N bare platform call sequences; prints both totals and
# the composer's share, against the goal of at most 1% of a composition.
set -euo pipefail
build=${1:-build/bench}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.%p" \
  "$build/bin/identity_instructions" >"$out/stdout" 2>"$out/stderr" || {
  cat "$out/stderr" >&2
  exit 1
}
n=$(sed -n 's/^compositions: //p' "$out/stdout")
total_of() {
  # The dump whose trigger names the phase; its "summary:" (or "totals:") line.
  local f
  f=$(grep -l "^desc: Trigger: Client Request: $1\$" "$out"/cg.*)
  sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' "$f" | head -1
}
compose=$(total_of compose_peer_id)
calls=$(total_of platform_calls)
awk -v n="$n" -v c="$compose" -v p="$calls" 'BEGIN {
  own = c - p
  share = 100 * own / c
  printf "compose_peer_id instructions per composition: %.0f; platform calls: %.0f\n", c / n, p / n
  printf "composer own work: %.0f instructions, %.2f%% of a composition (goal <= 1%%: %s)\n",
    own / n, share, share <= 1 ? "met" : "MISSED"
}'
