#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test:
# native under AddressSanitizer and UndefinedBehaviorSanitizer (with the fuzz
# targets for a short time), windows under Wine in a 32-bit and in a 64-bit
# prefix, the threaded COM test under ThreadSanitizer, then the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/check-format.sh
jobs=$(nproc)

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

ctest --preset native -j "$jobs"
ctest --preset windows -j "$jobs"
ctest --preset windows-wow64 -j "$jobs"

# The threaded COM test once more, with the module under ThreadSanitizer.
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan -j "$jobs"
ctest --preset native-tsan

# What ships: the release build installed into a stage and used by other
# builds, and its Debian package (installed, run and purged when root).
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
bash tests/packaging/staged_install.sh build/release
bash tests/packaging/deb_package.sh build/release
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release -j "$jobs"
bash tests/packaging/windows_release.sh build/windows-release

if [ "${IDMINT_SKIP_BENCH:-0}" != 1 ]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j "$jobs"
  bash tools/run-benchmarks.sh build/bench
fi
