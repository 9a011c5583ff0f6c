#!/usr/bin/env bash
# COM registration for the folder the DLLs are in: idmint.exe --registration
# writes the .reg naming the idmint.dll beside it, importing it registers both
# classes there, importing idmint-unregister.reg removes them again; a tool
# without the DLL beside it refuses. The module is 32-bit, so both files go
# into the 32-bit view, the only one a 32-bit Windows has (/reg:32).
#   registration_files.sh <wine-run.sh> <idmint.exe> <idmint-unregister.reg>
set -euo pipefail
wine_run=$(realpath "$1") tool=$(realpath "$2") unregister=$(realpath "$3")
# Everything stays below the build tree, whose Wine prefix the runner picks
# (for Wine's own programs too, run from the tool's folder).
cd "$(dirname "$tool")"
work=$(mktemp -d "$PWD/../registration-files.XXXXXX")
source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/com_classes.sh"
clean() {
  remove_class_keys
  rm -rf "$work"
}
trap clean EXIT
fail() { echo "registration files: $*" >&2; exit 1; }
windows_path() { echo "Z:$(realpath "$1" | tr / '\\')"; }
server_of() {
  "$wine_run" reg query "HKEY_CLASSES_ROOT\\CLSID\\$1\\InprocServer32" /ve /reg:32 2>/dev/null |
    tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'
}

"$wine_run" "$tool" --registration >"$work/idmint.reg" || fail "--registration: status $?"
module=$(windows_path "$(dirname "$tool")/idmint.dll")
grep -qF "@=\"${module//\\/\\\\}\"" "$work/idmint.reg" || fail "the .reg does not name $module: $(cat "$work/idmint.reg")"
"$wine_run" reg import "$(windows_path "$work/idmint.reg")" /reg:32 >/dev/null 2>&1
for clsid in "${classes[@]}"; do
  [ "$(server_of "$clsid")" = "$module" ] || fail "$clsid is not served by $module: '$(server_of "$clsid")'"
done

"$wine_run" reg import "$(windows_path "$unregister")" /reg:32 >/dev/null 2>&1
for clsid in "${classes[@]}"; do
  if "$wine_run" reg query "HKEY_CLASSES_ROOT\\CLSID\\$clsid" /reg:32 >/dev/null 2>&1; then
    fail "$clsid is still registered after idmint-unregister.reg"
  fi
done

# Copied without the module (with the allocator library it needs), the tool
# registers nothing.
mkdir "$work/alone"
cp "$tool" "$(dirname "$tool")/hollin_ui.dll" "$work/alone/"
if "$wine_run" "$work/alone/$(basename "$tool")" --registration >"$work/alone.reg" 2>"$work/alone.err"; then
  fail "--registration without idmint.dll succeeded"
fi
grep -q "no idmint.dll beside this program" "$work/alone.err" || fail "no reason given: $(cat "$work/alone.err")"
echo "registration files: registered in $(dirname "$module"), unregistered: ok"
