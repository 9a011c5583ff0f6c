#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test both targets.
# Does nothing when everything is present. Needs root (apt-get).
set -euo pipefail

packages=(
  git cmake ninja-build g++ clang clang-format libclang-rt-14-dev llvm-14
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libacl1-dev acl systemd
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 wine64
  libmodpbase64-dev libssl-dev libicu-dev libutfcpp-dev valgrind
  lintian dpkg-dev pkg-config file make python3 libx11-dev
  libsqlite3-dev
  libcap-dev libelf-dev util-linux
)

missing=()
for p in "${packages[@]}"; do
  # dpkg-query prints the status of an installed package; anything else is missing.
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run as root to install them" >&2
  exit 1
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
