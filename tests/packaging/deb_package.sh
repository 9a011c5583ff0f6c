#!/usr/bin/env bash
# The Debian packages of the release build: built by CPack, checked by lintian
# (no warning; the informational tags are the README's), installed with dpkg,
# the tool run as two unprivileged users of the group users, a host built
# against libidmint-dev through find_package and through pkg-config, then
# purged with nothing left. Needs root; leaves the machine as it found it (a
# data folder that was there before is set aside and put back).
#   deb_package.sh [release build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$(realpath "${1:-build/release}")
packages=(libidmint9 libidmint-dev idmint idmint-dbg)
fail() { echo "deb package: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "deb package: skipped (needs root)"; exit 0; }
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'installed'; then
    echo "deb package: skipped (the package $p is installed here; it is left alone)"
    exit 0
  fi
done

exec 9>/var/lock/idmint-deb-test.lock
flock 9
work=$(mktemp -d)
data=/var/lib/idmint
saved=$work/saved-data
restore() {
  dpkg --purge "${packages[@]}" >/dev/null 2>&1 || true
  if [ -e "$saved" ]; then
    rm -rf "$data"
    mv "$saved" "$data"
  fi
  rm -rf "$work"
}
trap restore EXIT
[ -e "$data" ] && mv "$data" "$saved"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >/dev/null 2>&1) ||
  fail "cpack failed"
debs=()
for p in "${packages[@]}"; do
  deb=$(ls "$work"/out/"${p}"_*.deb 2>/dev/null) || fail "no package $p"
  debs+=("$deb")
done
# The informational tags that stay, each with its reason in the README.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
expected_info="hardening-no-fortify-functions [usr/bin/idmint]
hardening-no-fortify-functions [usr/lib/x86_64-linux-gnu/libidmint.so.$version]"
lintian --fail-on warning --tag-display-limit 0 -I "${debs[@]}" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; fail "lintian reports warnings or errors"; }
info=$(sed -n 's/^I: [^:]*: //p' "$work/lintian.txt" | sort -u)
[ "$info" = "$expected_info" ] || fail "lintian's informational tags changed: $info"

dpkg -i "${debs[@]}" >/dev/null
[ -d "$data" ] || fail "the data folder was not created"
[ "$(stat -c '%a %U %G' "$data")" = "2775 root users" ] || fail "data folder: $(stat -c '%a %U %G' "$data")"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ -L "/usr/lib/$multiarch/libidmint.so.9" ] || fail "no libidmint.so.9 in /usr/lib/$multiarch"
# The debugging information is found by the build ID of the installed file.
id=$(readelf -n "/usr/lib/$multiarch/libidmint.so.9" | sed -n 's/.*Build ID: //p')
[ -f "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "no .debug file for libidmint.so.9"

as_user() { setpriv --reuid="$1" --regid=100 --clear-groups -- "${@:2}"; }
first=$(cd / && as_user 65534 idmint --json) || fail "idmint as an unprivileged user: status $?"
echo "$first" | python3 -c '
import json, sys
r = json.load(sys.stdin)
assert r["product_code_state"] == "generated_and_stored", r
assert r["ini_file"] == "/var/lib/idmint/Persist/pidstore9.ini", r
' || fail "first run: $first"
# Another account of the group reads the same code.
second=$(cd / && as_user 65533 idmint) || fail "idmint as a second user: status $?"
[ "$second" = "$(echo "$first" | python3 -c 'import json,sys; print(json.load(sys.stdin)["peer_id"])')" ] ||
  fail "the second user got another identifier: $second"
# The tool loads the installed module by its runtime name.
system=$(idmint --system --json)
[ "$(echo "$system" | python3 -c 'import json,sys; print(json.load(sys.stdin)["module_file"])')" = \
  "/usr/bin/../lib/$multiarch/libidmint.so.9" ] || fail "--system: $system"
idmint --module --release=200 | grep -Eq '^[0-9A-F]{12}[0-9A-Z]{3}A$' || fail "idmint --module"
man -w idmint >/dev/null 2>&1 || [ -f /usr/share/man/man1/idmint.1.gz ] || fail "no man page"
[ -f /usr/share/doc/idmint/host-guide.md ] || fail "no guide"

# A host built against libidmint-dev, as the guide says, both ways.
export IDMINT_DATA_DIR=$work/data
mkdir -p "$IDMINT_DATA_DIR"
cmake -S tests/packaging/cmake_consumer -B "$work/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" >/dev/null
[ "$(cat "$work/consumer/module_file.txt")" = "/usr/lib/$multiarch/libidmint.so.9" ] ||
  fail "idmint_MODULE_FILE: $(cat "$work/consumer/module_file.txt")"
"$work/consumer/minimal_host" "$(cat "$work/consumer/module_file.txt")" 200 |
  grep -Eq '^peer id: [0-9A-F]{12}[0-9A-Z]{3}A$' || fail "the find_package host"
cp "$root"/examples/c_client/client.c "$root"/examples/c_client/Makefile "$work/"
make -s -C "$work" c_client >/dev/null || fail "the pkg-config client does not build"
"$work/c_client" 200 | grep -Eq '^peer id: [0-9A-F]{12}[0-9A-Z]{3}A$' || fail "the pkg-config client"
"$work/consumer/minimal_host" "$(pkg-config --variable=module idmint)" 200 |
  grep -Eq '^peer id: [0-9A-F]{12}[0-9A-Z]{3}A$' || fail "the host on pkg-config's module"
unset IDMINT_DATA_DIR

files=$(dpkg -L "${packages[@]}" | grep -v '^/\.$')
dpkg --purge "${packages[@]}" >/dev/null
for f in $files; do
  [ -d "$f" ] && continue
  [ ! -e "$f" ] && [ ! -L "$f" ] || fail "left after purge: $f"
done
[ ! -e "$data" ] || fail "the data folder is left after purge"
ldconfig -p | grep -q libidmint && fail "the linker cache still lists libidmint"
echo "deb package: ${#debs[@]} packages, lintian without warnings, installed, used, purged: ok"
