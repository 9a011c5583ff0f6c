#!/usr/bin/env bash
# The Debian package of the release build: built by CPack, checked by
# lintian (no error), installed with dpkg, run as an unprivileged user of the
# group users, and purged. Needs root; leaves the machine as it found it (a
# data folder that was there before is set aside and put back).
#   deb_package.sh [release build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
fail() { echo "deb package: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "deb package: skipped (needs root)"; exit 0; }
if dpkg-query -W -f='${Status}' idmint 2>/dev/null | grep -q 'installed'; then
  echo "deb package: skipped (an idmint package is installed here; it is left alone)"
  exit 0
fi

exec 9>/var/lock/idmint-deb-test.lock
flock 9
work=$(mktemp -d)
data=/var/lib/idmint
saved=$work/saved-data
restore() {
  dpkg --purge idmint >/dev/null 2>&1 || true
  if [ -e "$saved" ]; then
    rm -rf "$data"
    mv "$saved" "$data"
  fi
  rm -rf "$work"
}
trap restore EXIT
[ -e "$data" ] && mv "$data" "$saved"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/idmint_*.deb)
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; fail "lintian reports errors"; }
warnings=$(grep -c '^W:' "$work/lintian.txt" || true)

dpkg -i "$deb" >/dev/null
[ -d "$data" ] || fail "the data folder was not created"
[ "$(stat -c '%a %U %G' "$data")" = "2775 root users" ] || fail "data folder: $(stat -c '%a %U %G' "$data")"

as_user() { setpriv --reuid="$1" --regid=100 --clear-groups -- "${@:2}"; }
first=$(as_user 65534 idmint --json) || fail "idmint as an unprivileged user: status $?"
echo "$first" | python3 -c '
import json, sys
r = json.load(sys.stdin)
assert r["product_code_state"] == "generated_and_stored", r
assert r["ini_file"] == "/var/lib/idmint/Persist/pidstore9.ini", r
' || fail "first run: $first"
# Another account of the group reads the same code.
second=$(as_user 65533 idmint) || fail "idmint as a second user: status $?"
[ "$second" = "$(echo "$first" | python3 -c 'import json,sys; print(json.load(sys.stdin)["peer_id"])')" ] ||
  fail "the second user got another identifier: $second"
man -w idmint >/dev/null 2>&1 || [ -f /usr/share/man/man1/idmint.1.gz ] || fail "no man page"

files=$(dpkg -L idmint | grep -v '^/\.$')
dpkg --purge idmint >/dev/null
for f in $files; do
  [ -d "$f" ] && continue
  [ ! -e "$f" ] || fail "left after purge: $f"
done
[ ! -e "$data" ] || fail "the data folder is left after purge"
echo "deb package: $(basename "$deb"), lintian without errors ($warnings warnings), installed, run, purged: ok"
