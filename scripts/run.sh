#!/usr/bin/env bash
# Installs what is missing, builds and starts ventdesk.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec build/release/ventdesk/ventdesk
