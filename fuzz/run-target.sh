#!/usr/bin/env bash
# Runs one fuzz target from its committed seeds, for a bounded time:
#   run-target.sh <binary> <seconds> <seeds folder> <dictionary> <work folder>
# The work folder is emptied first, so every run starts from the same inputs
# and a result does not depend on what an earlier run found.
set -euo pipefail
binary=$1 seconds=$2 seeds=$3 dict=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
args=(-max_total_time="$seconds" -timeout=10 -artifact_prefix="$work/")
[ -f "$dict" ] && args+=(-dict="$dict")
corpora=("$work")
[ -d "$seeds" ] && corpora+=("$seeds")
exec "$binary" "${args[@]}" "${corpora[@]}"
