#!/usr/bin/env bash
# Installs what is missing, checks that the install list holds everything the build
# uses, builds with the sanitizers, runs each fuzz target briefly, then every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset test
bash scripts/check-install-list.sh build/test
cmake --build --preset test -j "$(nproc)"
# A whole run (no ctest arguments) also runs every fuzz target briefly on its seeds, so
# that a reader that breaks on an input it once survived fails here.
if [ $# -eq 0 ]; then
  bash scripts/fuzz.sh 20
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset test -j "$(nproc)" "$@"
