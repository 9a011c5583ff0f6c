#!/usr/bin/env bash
# Installs what is missing, builds, and prints this machine's peer identifier:
# natively, then through the real idmint.dll in a Windows process under Wine
# (the query object), and through the plug-in path of the host simulator on
# both targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# The machine's data folder as installation makes it (root:users, setgid, the
# users group's access list), so no account's first run makes it its own.
if [ "$(id -u)" -eq 0 ]; then
  # An absolute path: a bare name is looked up among the system's tmpfiles.d folders.
  systemd-tmpfiles --create "$PWD/packaging/tmpfiles.d/idmint.conf"
fi
jobs=$(nproc)
targets=(idmint_cli idmint idmint_host hollin_ui hollin_iface)

# Release builds: what an ordinary host loads (no sanitizer runtime needed).
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target "${targets[@]}" >/dev/null
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release -j "$jobs" --target "${targets[@]}" >/dev/null

native=build/release/bin
windows=build/windows-release/bin
wine_run=cmake/wine-run.sh

peer_id_of_host() { sed -n 's/^peer id: //p' | tr -d '\r'; }

# The tool warns on stderr and exits 3 when the identifier will not last.
printf 'native, in this process:              %s\n' "$("$native/idmint" "$@" || true)"
printf 'native, libidmint.so plug-in:         %s\n' "$("$native/idmint-host" | peer_id_of_host)"
printf 'windows, idmint.dll CCtPeerId (Wine): %s\n' "$("$wine_run" "$windows/idmint.exe" --module "$@" | tr -d '\r')"
printf 'windows, idmint.dll plug-in (Wine):   %s\n' "$("$wine_run" "$windows/idmint-host.exe" | peer_id_of_host)"
