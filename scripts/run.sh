#!/usr/bin/env bash
# Installs what is missing, builds, starts the controller simulator on COM1 and then
# ventdesk. The simulator stops when ventdesk exits. Arguments go to the simulator
# (`bash scripts/run.sh --verbose` prints every frame).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$build_jobs"

sim_log=$(mktemp)
build/release/tools/ventsim/ventsim --port 1 "$@" > >(tee "$sim_log") &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -f "$sim_log"' EXIT
# ventdesk opens port 1 at start: wait until the simulator has linked it.
until grep -q "controller on COM1" "$sim_log"; do
  kill -0 "$sim" 2>/dev/null || { echo "ventsim did not start" >&2; exit 1; }
  sleep 0.1
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running ventdesk on a virtual X display (xvfb-run)."
  xvfb-run -a build/release/ventdesk/ventdesk
else
  build/release/ventdesk/ventdesk
fi
