#!/usr/bin/env bash
# Installs what is missing, builds, starts bootsim (the boot loader simulator) as COM2
# and ventflash set up for that port and a demo firmware file. Press "UpLoad to
# Ventrova XL" and watch the upload in both logs; bootsim reports each command here.
# BOOTSIM_PORT chooses another port number.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$build_jobs" --target ventflash bootsim

port="${BOOTSIM_PORT:-2}"
link="${XDG_CONFIG_HOME:-$HOME/.config}/ventrova/ports/COM$port"
case "$(readlink "$link" 2>/dev/null)" in /dev/pts/*) rm -f "$link" ;; esac  # left by an earlier simulator
build/release/tools/bootsim/bootsim --port "$port" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -L "$link" ] && break
  sleep 0.1
done
kill -0 "$sim" 2>/dev/null || exit 1

# ventflash keeps its port and file in default.ini beside the program.
printf '[Standard]\r\nComport=%s\r\nFileName=%s\r\n' "$port" "$PWD/tools/bootsim/samples/demo-firmware.hex" \
  > build/release/ventflash/default.ini
build/release/ventflash/ventflash
