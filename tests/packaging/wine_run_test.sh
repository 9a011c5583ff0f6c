#!/usr/bin/env bash
# The Wine runner's prefix handling, with stand-ins for wineboot, wineserver
# and wine on the PATH: a prefix is marked ready only once it booted, a boot
# that fails or hangs ends the run with the log's name, a half-made prefix of
# ours is made again, someone else's is never removed, and runs that start
# together on a fresh prefix boot it once.
#   wine_run_test.sh <wine-run.sh>
set -euo pipefail
# Each run is bounded, so that a runner that waits for a hung boot fails.
runner=(timeout 60 "$(realpath "$1")")
# The cases pick the prefix themselves, whichever test preset runs them.
unset IDMINT_WINEARCH IDMINT_WINEPREFIX IDMINT_WINEBOOT_TIMEOUT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "wine_run_test: $*" >&2
  failures=$((failures + 1))
}

# FAKE_BOOT: ok, fail, hang, or no-wow64 (a 64-bit boot without syswow64);
# FAKE_SECONDS: how long a boot takes. Each boot and reg call is logged.
mkdir "$work/fakes"
cat >"$work/fakes/wineboot" <<'EOF'
#!/usr/bin/env bash
echo boot >>"$FAKE_LOG"
sleep "${FAKE_SECONDS:-0}"
case $FAKE_BOOT in
  fail) exit 1 ;;
  hang) exec sleep 600 ;;
esac
mkdir -p "$WINEPREFIX/drive_c/windows/system32"
touch "$WINEPREFIX/system.reg"
if [ "$WINEARCH" = win64 ] && [ "$FAKE_BOOT" != no-wow64 ]; then
  mkdir -p "$WINEPREFIX/drive_c/windows/syswow64"
fi
EOF
printf '#!/bin/sh\nexit 0\n' >"$work/fakes/wineserver"
cat >"$work/fakes/wine" <<'EOF'
#!/bin/sh
if [ "$1" = reg ]; then echo "$*" >>"$FAKE_LOG"; else echo "ran $*"; fi
EOF
chmod +x "$work/fakes"/*
export PATH=$work/fakes:$PATH

# A build tree of its own for each case; the runner puts its prefix there.
case_dir=
new_case() {
  case_dir=$work/$1
  mkdir -p "$case_dir/bin"
  touch "$case_dir/CMakeCache.txt" "$case_dir/bin/program.exe"
  export FAKE_LOG=$case_dir/calls
  : >"$FAKE_LOG"
}
run() {
  "${runner[@]}" "$case_dir/bin/program.exe" "$@" >"$case_dir/out" 2>"$case_dir/err"
}
boots() { grep -c '^boot$' "$FAKE_LOG" || true; }

# A boot that fails, then one that works: the half-made prefix is made again.
new_case failed-then-made
prefix=$case_dir/wineprefix-win32
if FAKE_BOOT=fail run; then fail "a failed boot ran the program"; fi
grep -q "did not boot; see $prefix.log" "$case_dir/err" || fail "no reason: $(cat "$case_dir/err")"
[ ! -e "$prefix/.idmint-ready" ] || fail "a prefix that did not boot is marked ready"
grep -q '^ran' "$case_dir/out" && fail "the program ran in a prefix that did not boot"
mkdir -p "$prefix" && touch "$prefix/half-made"
FAKE_BOOT=ok run first || fail "a boot that works failed: $(cat "$case_dir/err")"
[ -e "$prefix/half-made" ] && fail "the half-made prefix was kept"
[ -e "$prefix/.idmint-ready" ] || fail "a booted prefix is not marked ready"
grep -q '^ran .*program.exe first$' "$case_dir/out" || fail "the program did not run"
FAKE_BOOT=fail run again || fail "a ready prefix was booted again"
[ "$(boots)" = 2 ] || fail "$(boots) boots for one failure and one success"

# A 64-bit prefix is ready only with its WOW64 half, and is set to Windows 10.
new_case wow64
export IDMINT_WINEARCH=win64
if FAKE_BOOT=no-wow64 run; then fail "a 64-bit prefix without syswow64 is used"; fi
[ ! -e "$case_dir/wineprefix-win64/.idmint-ready" ] || fail "a prefix without syswow64 is ready"
FAKE_BOOT=ok run || fail "the 64-bit boot failed: $(cat "$case_dir/err")"
grep -q '^reg add HKCU\\Software\\Wine /v Version /d win10 /f$' "$FAKE_LOG" ||
  fail "the 64-bit prefix is not set to Windows 10: $(cat "$FAKE_LOG")"
unset IDMINT_WINEARCH

# A boot that hangs is stopped, and the run ends saying so.
new_case hung
SECONDS=0
if IDMINT_WINEBOOT_TIMEOUT=2 FAKE_BOOT=hang run; then fail "a hung boot ran the program"; fi
[ "$SECONDS" -lt 30 ] || fail "a boot bounded by 2 s held the run for $SECONDS s"
grep -q "did not boot within 2s; see" "$case_dir/err" || fail "no reason: $(cat "$case_dir/err")"
[ ! -e "$case_dir/wineprefix-win32/.idmint-ready" ] || fail "a hung prefix is marked ready"

# Someone else's prefix, named by IDMINT_WINEPREFIX, is kept however its boot
# goes, and its Windows version is left alone.
new_case theirs
export IDMINT_WINEPREFIX=$case_dir/theirs IDMINT_WINEARCH=win64
mkdir -p "$IDMINT_WINEPREFIX" && touch "$IDMINT_WINEPREFIX/their-file"
for _ in 1 2; do
  if FAKE_BOOT=fail run; then fail "a failed boot of their prefix ran the program"; fi
done
[ -e "$IDMINT_WINEPREFIX/their-file" ] || fail "a prefix named by IDMINT_WINEPREFIX was removed"
FAKE_BOOT=ok run || fail "their prefix did not boot: $(cat "$case_dir/err")"
[ -e "$IDMINT_WINEPREFIX/their-file" ] || fail "a prefix named by IDMINT_WINEPREFIX was made again"
grep -q '^reg' "$FAKE_LOG" && fail "their prefix's Windows version was changed"
unset IDMINT_WINEPREFIX IDMINT_WINEARCH

# Six runs that start together, with the boot given; each one's output is
# in out<i>, and failed_runs counts those that failed.
run_together() {
  local pids=() pid i
  for i in 1 2 3 4 5 6; do
    FAKE_BOOT=$1 FAKE_SECONDS=$2 "${runner[@]}" "$case_dir/bin/program.exe" "$i" >"$case_dir/out$i" 2>&1 &
    pids+=($!)
  done
  failed_runs=0
  for pid in "${pids[@]}"; do wait "$pid" || failed_runs=$((failed_runs + 1)); done
}

# Runs that start together on a fresh prefix boot it once and all run.
new_case together
run_together ok 1
[ "$failed_runs" = 0 ] || fail "$failed_runs runs beside the boot failed"
[ "$(boots)" = 1 ] || fail "$(boots) boots of one fresh prefix"
[ "$(cat "$case_dir"/out? | grep -c '^ran')" = 6 ] || fail "not every run ran: $(cat "$case_dir"/out?)"

# A boot that fails while others wait for it fails them too, without a boot
# of their own each.
new_case waited
run_together fail 2
[ "$failed_runs" = 6 ] || fail "$((6 - failed_runs)) runs went on after the boot failed"
[ "$(boots)" = 1 ] || fail "$(boots) boots for one failure seen by 6 runs"
[ "$(grep -l 'did not boot; see' "$case_dir"/out? | wc -l)" = 6 ] || fail "a waiting run gave no reason"

[ "$failures" = 0 ] || exit 1
echo "wine_run_test: ok"
