#!/usr/bin/env bash
# Installs what is missing, checks that the install list holds everything the build uses,
# builds with the sanitizers and runs every test. Arguments go to ctest, except a first
# --fuzz, which runs each fuzz target briefly after the tests (scripts/fuzz.sh 20).
#   bash scripts/test.sh [--fuzz] [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
fuzz=0
if [ "${1:-}" = "--fuzz" ]; then
  fuzz=1
  shift
fi
bash scripts/install-deps.sh
cmake --preset test
bash scripts/check-install-list.sh build/test
cmake --build --preset test -j "$build_jobs"
source scripts/test-env.sh
ctest --preset test -j "$build_jobs" "$@"
# A reader that breaks on an input it once survived fails here.
if [ "$fuzz" -eq 1 ]; then
  bash scripts/fuzz.sh 20
fi
