#!/usr/bin/env bash
# Imports a .reg file into one registry view of the Wine prefix, runs a COM
# runtime client (a 32-bit program), and removes both class keys from both
# views again whatever the client did.
#   registered_client.sh <wine-run.sh> <file.reg> <32|64> <client.exe> [args...]
# Imported into the 32-bit view the client must compose an identifier.
# Imported into the 64-bit view, which only a 64-bit Windows has, the client
# must be told the class is not registered (0x80040154): what a user on 64-bit
# Windows gets from the default regedit.
set -euo pipefail
wine_run=$(realpath "$1") reg=$(realpath "$2") view=$3 client=$(realpath "$4")
shift 4
# Run from the client's folder: the runner finds the build tree's prefix from
# there for Wine's own programs too.
cd "$(dirname "$client")"
source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/com_classes.sh"
if [ "$view" = 64 ]; then
  # A 32-bit process is under WOW64 exactly when Windows names the machine's
  # own architecture in PROCESSOR_ARCHITEW6432; a 64-bit cmd names it in
  # PROCESSOR_ARCHITECTURE.
  machine=$("$wine_run" cmd /c 'echo %PROCESSOR_ARCHITECTURE% %PROCESSOR_ARCHITEW6432%' | tr -d '\r')
  if ! [[ $machine =~ (^| )(AMD64|ARM64)( |$) ]]; then
    echo "registered_client: skipped, a 32-bit Windows has no 64-bit registry view"
    exit 0
  fi
fi
trap remove_class_keys EXIT
remove_class_keys
# Wine's drive Z: is the root of the file system.
"$wine_run" reg import "Z:$(echo "$reg" | tr / '\\')" "/reg:$view"
for clsid in "${classes[@]}"; do
  # The keys are there, in the view asked for, whatever the client then finds.
  "$wine_run" reg query "HKEY_CLASSES_ROOT\\CLSID\\$clsid" "/reg:$view" >/dev/null
done
status=0
output=$("$wine_run" "$client" 200 "$@" 2>&1 | tr -d '\r') || status=$?
echo "$output"
if [ "$view" = 32 ]; then
  exit "$status"
fi
if [ "$status" -ne 0 ] && [[ $output == *"0x80040154"* ]]; then
  echo "registered_client: in the 64-bit view only, the class is not registered for a 32-bit client"
  exit 0
fi
echo "registered_client: the 64-bit view's keys reached the 32-bit client" >&2
exit 1
