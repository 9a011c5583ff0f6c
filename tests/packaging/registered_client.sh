#!/usr/bin/env bash
# Imports a .reg file into the Wine prefix, runs a COM runtime client, and
# removes both class keys again whatever the client did.
#   registered_client.sh <wine-run.sh> <file.reg> <client.exe> [args...]
set -euo pipefail
wine_run=$1 reg=$2 client=$3
shift 3
export IDMINT_WINEPREFIX=${IDMINT_WINEPREFIX:-$(cd "$(dirname "$client")/.." && pwd)/wineprefix}
remove_keys() {
  for clsid in '{5D72951E-2B86-41B9-835F-464346928269}' '{A76C153F-836B-489B-A333-930A7F22A1D4}'; do
    "$wine_run" reg delete "HKEY_CLASSES_ROOT\\CLSID\\$clsid" /f >/dev/null 2>&1 || true
  done
}
trap remove_keys EXIT
# Wine's drive Z: is the root of the file system.
"$wine_run" regedit /S "Z:$(realpath "$reg" | tr / '\\')"
"$wine_run" "$client" 200 "$@" | tr -d '\r'
