#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build tree's own.
# IDMINT_WINEARCH picks the prefix: win32 (the default), a 32-bit Windows
# where Wine reports Windows 7, or win64, a 64-bit Windows 10 where our
# 32-bit programs run under WOW64 as they do on most users' machines.
# A prefix is made on first use, under a lock, so parallel tests share it;
# it is marked ready only once it booted.
set -euo pipefail
arch=${IDMINT_WINEARCH:-win32}
case $arch in
  win32) version= ;;
  win64) version=win10 ;;
  *)
    echo "wine-run: IDMINT_WINEARCH is win32 or win64, not '$arch'" >&2
    exit 2
    ;;
esac
prefix=${IDMINT_WINEPREFIX:-}
if [ -z "$prefix" ]; then
  # The prefix sits at the top of the build tree that holds the program, or,
  # for one of Wine's own programs, the current folder.
  start=$PWD
  [ -f "$1" ] && start=$(cd "$(dirname "$1")" && pwd)
  dir=$start
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ "$dir" = / ] && dir=$start
  prefix=$dir/wineprefix-$arch
fi
export WINEPREFIX=$prefix WINEARCH=$arch WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$prefix/.idmint-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  log=$prefix.log
  # A boot that hangs (a dialog no one answers without a display, a process
  # that never ends) is stopped after this many seconds.
  limit=${IDMINT_WINEBOOT_TIMEOUT:-300}
  asked=$(date +%s%N)
  (
    flock 9
    if [ ! -f "$prefix/.idmint-ready" ]; then
      # A boot that failed while this run waited is not tried again by each
      # of the tests that waited with it.
      if [ -f "$prefix.failed" ] && [ "$(cat "$prefix.failed")" -ge "$asked" ]; then
        echo "wine-run: the $arch prefix $prefix did not boot; see $log" >&2
        exit 1
      fi
      # What a boot of ours that failed half way left behind is made again;
      # a prefix of someone else's, named by IDMINT_WINEPREFIX, is kept as
      # it is, its Windows version included, whether it boots or not.
      [ -e "$prefix.booting" ] && rm -rf "$prefix"
      if [ -e "$prefix" ]; then version=; else touch "$prefix.booting"; fi
      booted() {
        wineboot -i && wineserver -w &&
          { [ -z "$1" ] || { wine reg add 'HKCU\Software\Wine' /v Version /d "$1" /f &&
            wineserver -w; }; } &&
          [ -f "$WINEPREFIX/system.reg" ] && [ -d "$WINEPREFIX/drive_c/windows/system32" ] &&
          { [ "$WINEARCH" = win32 ] || [ -d "$WINEPREFIX/drive_c/windows/syswow64" ]; }
      }
      export -f booted
      status=0
      timeout -k 10 "$limit" bash -c 'booted "$1"' booted "$version" >"$log" 2>&1 </dev/null ||
        status=$?
      if [ "$status" -ne 0 ]; then
        # Whatever our own boot left running in the prefix goes with it.
        if [ -e "$prefix.booting" ]; then timeout 30 wineserver -k >/dev/null 2>&1 || true; fi
        date +%s%N >"$prefix.failed"
        case $status in
          124 | 137) echo "wine-run: the $arch prefix $prefix did not boot within ${limit}s; see $log" >&2 ;;
          *) echo "wine-run: the $arch prefix $prefix did not boot; see $log" >&2 ;;
        esac
        exit 1
      fi
      touch "$prefix/.idmint-ready"
      rm -f "$prefix.booting" "$prefix.failed"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
