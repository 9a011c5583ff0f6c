#!/usr/bin/env bash
# Runs a Windows program under 32-bit Wine in a prefix of the build tree's own.
# The prefix is created on first use, under a lock, so parallel tests share it.
set -euo pipefail
prefix=${IDMINT_WINEPREFIX:-}
if [ -z "$prefix" ]; then
  # The program lives somewhere below the build tree; the prefix sits at its top.
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ "$dir" = / ] && dir=$(cd "$(dirname "$1")" && pwd)
  prefix=$dir/wineprefix
fi
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$prefix/.idmint-ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.idmint-ready" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
      touch "$prefix/.idmint-ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
