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
  (
    flock 9
    if [ ! -f "$prefix/.idmint-ready" ]; then
      # What a boot of ours that failed half way left behind is made again;
      # a prefix of someone else's, named by IDMINT_WINEPREFIX, is kept as
      # it is, its Windows version included.
      [ -e "$prefix.booting" ] && rm -rf "$prefix"
      [ -e "$prefix" ] && version=
      touch "$prefix.booting"
      log=$prefix.log
      booted() {
        wineboot -i && wineserver -w &&
          { [ -z "$version" ] || { wine reg add 'HKCU\Software\Wine' /v Version /d "$version" /f &&
            wineserver -w; }; } &&
          [ -f "$prefix/system.reg" ] && [ -d "$prefix/drive_c/windows/system32" ] &&
          { [ "$arch" = win32 ] || [ -d "$prefix/drive_c/windows/syswow64" ]; }
      }
      if ! booted >"$log" 2>&1; then
        echo "wine-run: the $arch prefix $prefix did not boot; see $log" >&2
        exit 1
      fi
      touch "$prefix/.idmint-ready"
      rm -f "$prefix.booting"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
