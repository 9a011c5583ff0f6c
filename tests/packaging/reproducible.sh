#!/usr/bin/env bash
# Two builds of one source in two folders give the same packages, byte for
# byte: the release preset again in a folder outside the tree, both packaged,
# every package compared (time stamps from the changelog, build folders mapped
# out of the binaries, RUNPATHs that name no folder).
#   reproducible.sh [release build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "reproducible: $*" >&2; exit 1; }

# A space in the second folder's path keeps the build's own paths quoted.
cmake --preset release -B "$work/other build" >/dev/null
for tree in "$build" "$work/other build"; do cmake --build "$tree" -j "$(nproc)" >/dev/null; done
for tree in "$build" "$work/other build"; do
  out=$work/packages-$(basename "$tree" | tr ' ' -)
  (cd "$work" && cpack -Wno-dev --config "$tree/CPackConfig.cmake" -B "$out" >/dev/null)
done
compared=0
for deb in "$work/packages-$(basename "$build")"/*.deb; do
  other=$work/packages-other-build/$(basename "$deb")
  [ -f "$other" ] || fail "$(basename "$deb") was made in one folder only"
  cmp -s "$deb" "$other" || fail "$(basename "$deb") differs between $build and another folder"
  compared=$((compared + 1))
done
[ "$compared" -ge 4 ] || fail "only $compared packages"
echo "reproducible: $compared packages the same from two build folders: ok"
