#!/usr/bin/env bash
# The Windows release build the README's main command uses: the module and the
# allocator library carry no debugging sections, and the stripped module
# composes an identifier under Wine.
#   windows_release.sh <windows-release build folder>
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$1
for dll in idmint.dll hollin_ui.dll; do
  if i686-w64-mingw32-objdump -h "$build/bin/$dll" | grep -q '\.debug'; then
    echo "windows release: $dll keeps debugging sections" >&2
    exit 1
  fi
done
id=$(cmake/wine-run.sh "$build/bin/idmint.exe" --module | tr -d '\r' || true)
if ! [[ $id =~ ^[0-9A-F]{12}[0-9A-Z]{3}[1-9A-Y]$ ]]; then
  echo "windows release: idmint.exe --module printed '$id'" >&2
  exit 1
fi
echo "windows release: stripped idmint.dll and hollin_ui.dll, identifier $id: ok"
