#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) and runs each on a copy of its seed corpus
# (fuzz/corpus/NAME). A crash stops the run and leaves its input under build/fuzz/artifacts.
# Usage: bash scripts/fuzz.sh [seconds per target, default 20] [NAME...]
#   NAME: hex_loader link_receive controls_file log_file ini_file journal journal_index (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(hex_loader link_receive controls_file log_file ini_file journal journal_index)

bash scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
bash scripts/check-install-list.sh build/fuzz
cmake --build --preset fuzz -j "$build_jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/fuzz/artifacts
for name in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  cp fuzz/corpus/"$name"/* "$corpus"/
  log=build/fuzz/fuzz_$name.log
  echo "== fuzz_$name: $seconds s"
  status=0
  build/fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build/fuzz/artifacts/"$name"- "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|ERROR|SUMMARY|Test unit written' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzz_$name found a failing input (exit $status)" >&2
    exit 1
  fi
done
