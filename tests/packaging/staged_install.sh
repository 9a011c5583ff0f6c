#!/usr/bin/env bash
# The release build installed into a stage: a CMake project (find_package)
# and a Makefile (pkg-config) build against it, the header compiles alone from
# its include folder in every form, the shared objects carry their SONAME and
# RUNPATH, and after the stage is moved the host and the tool still load the
# staged libraries.
#   staged_install.sh [release build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
cmake --install "$build" --prefix "$stage" >/dev/null
export IDMINT_DATA_DIR=$work/data
mkdir -p "$IDMINT_DATA_DIR"
fail() { echo "staged install: $*" >&2; exit 1; }

# The library folder: the distribution's multiarch folder with the release
# preset (lib/x86_64-linux-gnu), wherever the pkg-config file is.
pc=$(find "$stage" -name idmint.pc)
[ -n "$pc" ] || fail "no idmint.pc"
lib=$(dirname "$(dirname "$pc")")
libdir=${lib#"$stage"/}
[ -L "$lib/libidmint.so.9" ] && [ -L "$lib/libidmint.so" ] && [ -f "$lib/libidmint.so.9.0.1128.1111" ] ||
  fail "no versioned libidmint.so in $lib"
for so in libidmint.so libhollin_ui.so; do
  readelf -d "$lib/$so" | grep -q "SONAME.*\[$so\.9\]" || fail "$so: no SONAME $so.9"
done
readelf -d "$lib/libidmint.so" | grep -q 'RUNPATH.*\[\$ORIGIN\]' || fail "libidmint.so: RUNPATH is not \$ORIGIN"
readelf -d "$stage/bin/idmint" | grep -qF "RUNPATH)            Library runpath: [\$ORIGIN/../$libdir]" ||
  fail "idmint: RUNPATH"
# Nothing of the build tree is left in the installed files' paths.
for f in "$lib/libidmint.so.9" "$lib/libhollin_ui.so.9" "$stage/bin/idmint"; do
  ! grep -qaF "$root" "$f" || fail "$f names the source or build folder"
done
[ -f "$stage/share/man/man1/idmint.1.gz" ] || fail "no man page"

# The header from the stage alone, in every form, with foreign names around it.
probe=$root/tests/packaging/header/probe.c
header_forms=0
compile() {
  "$@" -Wall -Wextra -pedantic -Werror -fsyntax-only -I"$stage/include" || fail "header: $*"
  header_forms=$((header_forms + 1))
}
for cc in g++ clang++; do
  for std in c++11 c++17; do compile "$cc" -x c++ -std=$std "$probe"; done
done
for cc in gcc clang; do
  for std in c99 c11; do compile "$cc" -x c -std=$std "$probe"; done
done
for foreign in "<X11/Xlib.h>" '"foreign_types.h"' '"foreign_macros.h"'; do
  for place in FIRST AFTER; do
    compile g++ -x c++ -std=c++17 -I"$root/tests/packaging/header" "-DFOREIGN_$place=$foreign" "$probe"
    compile gcc -x c -std=c99 -I"$root/tests/packaging/header" "-DFOREIGN_$place=$foreign" "$probe"
  done
done
compile i686-w64-mingw32-g++ -x c++ -std=c++17 "$probe"
compile i686-w64-mingw32-gcc -x c -std=c99 "$probe"

# find_package(idmint) in another CMake project.
cmake -S tests/packaging/cmake_consumer -B "$work/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$stage" >/dev/null
cmake --build "$work/consumer" >/dev/null
# The file to load is the runtime name, by the variable and by the property.
for name in module_file.txt module_property.txt; do
  [ "$(cat "$work/consumer/$name")" = "$lib/libidmint.so.9" ] ||
    fail "$name names $(cat "$work/consumer/$name"), not $lib/libidmint.so.9"
done
"$work/consumer/minimal_host" "$(cat "$work/consumer/module_file.txt")" 200 |
  grep -Eq '^peer id: [0-9A-F]{12}[0-9A-Z]{3}A$' || fail "the host on idmint_MODULE_FILE"

# pkg-config in a plain Makefile.
cp examples/c_client/client.c examples/c_client/Makefile "$work/"
PKG_CONFIG_PATH=$lib/pkgconfig make -s -C "$work" c_client >/dev/null
[ "$(PKG_CONFIG_PATH=$lib/pkgconfig pkg-config --variable=module idmint)" = "$lib/libidmint.so.9" ] ||
  fail "pkg-config's module is not $lib/libidmint.so.9"
"$work/c_client" 200 | grep -Eq '^peer id: [0-9A-F]{12}[0-9A-Z]{3}A$' || fail "the Makefile client"

# Moved elsewhere, the libraries still find each other.
mv "$stage" "$work/moved"
"$work/consumer/minimal_host" "$work/moved/$libdir/libidmint.so.9" 200 |
  grep -Eq '^peer id: [0-9A-F]{12}[0-9A-Z]{3}A$' || fail "the host on the moved tree"
"$work/moved/bin/idmint" --release=200 | grep -Eq '^[0-9A-F]{12}[0-9A-Z]{3}A$' ||
  fail "the tool on the moved tree"
"$work/moved/bin/idmint" --module --release=200 | grep -Eq '^[0-9A-F]{12}[0-9A-Z]{3}A$' ||
  fail "the tool's --module on the moved tree"
echo "staged install: find_package, pkg-config, $header_forms header forms, moved tree: ok"
