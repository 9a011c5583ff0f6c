#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test: native
# under AddressSanitizer and UndefinedBehaviorSanitizer (with the fuzz targets
# for a short time), windows under Wine in a 32-bit and in a 64-bit prefix, the
# threaded COM test under ThreadSanitizer, the release build by gcc, what ships
# (stage, Debian packages, their reproducibility, the Windows release), then
# the benchmarks. Each stage's output goes to build/test-logs/<stage>.log;
# the terminal gets one line a stage and, last, "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
jobs=$(nproc)
passed=0
failed=0

# stage <name> <command...>: one check, quiet unless it fails.
stage() {
  local name=$1
  shift
  if "$@" >"$logs/$name.log" 2>&1; then
    passed=$((passed + 1))
    printf '%-28s ok\n' "$name"
    return 0
  fi
  failed=$((failed + 1))
  printf '%-28s FAILED (%s)\n' "$name" "$logs/$name.log"
  tail -n 5 "$logs/$name.log" | sed 's/^/    /'
  return 1
}

# build <preset>: configures and builds a preset; false when either fails.
build() {
  cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"
}

# tests <preset>: every CTest test of a preset counts once.
tests() {
  local name="ctest $1" log="$logs/ctest-$1.log"
  ctest --preset "$1" -j "$jobs" >"$log" 2>&1
  local summary total failing
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$summary" ]; then
    failed=$((failed + 1))
    printf '%-28s FAILED: no test ran (%s)\n' "$name" "$log"
    return
  fi
  failing=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\1/' <<<"$summary")
  total=$(sed -E 's/.* out of ([0-9]+)/\1/' <<<"$summary")
  passed=$((passed + total - failing))
  failed=$((failed + failing))
  printf '%-28s %d passed, %d failed\n' "$name" "$((total - failing))" "$failing"
  if [ "$failing" -ne 0 ]; then
    sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed 's/^\s*/    /'
  fi
}

stage install-deps bash tools/install-deps.sh || { echo "0 passed, 1 failed"; exit 1; }
stage format bash tools/check-format.sh

stage native-build build native && tests native
stage windows-build build windows && tests windows && tests windows-wow64
# The threaded COM test once more, with the module under ThreadSanitizer.
stage native-tsan-build build native-tsan && tests native-tsan
# The release configuration as a distribution's default compiler builds it.
stage release-gcc-build build release-gcc && tests release-gcc

# What ships: the release build installed into a stage and used by other
# builds, its Debian packages (installed, used and purged when root), the
# same packages from a second build folder, and the Windows release.
if stage release-build build release; then
  stage staged-install bash tests/packaging/staged_install.sh build/release
  stage deb-packages bash tests/packaging/deb_package.sh build/release
  stage reproducible-packages bash tests/packaging/reproducible.sh build/release
fi
if stage windows-release-build build windows-release; then
  stage windows-release bash tests/packaging/windows_release.sh build/windows-release
fi

if [ "${IDMINT_SKIP_BENCH:-0}" != 1 ]; then
  if stage bench-build build bench; then
    bash tools/run-benchmarks.sh build/bench
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
