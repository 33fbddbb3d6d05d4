#!/usr/bin/env bash
# Runs the gui and e2e tests N times over (default 20) in each condition that could bring a
# race or a clock fault to light, and says how many runs failed in each:
#   idle      the machine as it is (let nothing else run, for idle cores)
#   loaded    every core kept busy by a load process that this script starts and ends
#   GMT+12, UTC, GMT-14   three time zones spread over the day
#   comma     a locale with a decimal comma, when one is installed
# Builds once, as scripts/test.sh does. Opt-in: the test command and CI do not run it.
#   bash scripts/stress-tests.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-20}"
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/stress-tests.sh [N]   (N: how often each test runs, default 20)" >&2
  exit 2
fi

bash scripts/install-deps.sh
cmake --preset test
cmake --build --preset test -j "$(nproc)"
source scripts/test-env.sh
logs=build/test/stress
mkdir -p "$logs"

load_pids=()
stop_load() {
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${load_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  load_pids=()
}
trap stop_load EXIT

start_load() {
  for _ in $(seq "$(nproc)"); do
    bash -c 'while :; do :; done' &
    load_pids+=("$!")
  done
}

# A zone the system does not know reads as UTC without a word: each is checked first.
zone_offset() { TZ="$1" date +%z; }

# The first installed locale whose numbers take a decimal comma; none when there is none.
comma_locale() {
  local name
  for name in $(locale -a 2>/dev/null); do
    if [ "$(LC_ALL="$name" locale decimal_point 2>/dev/null)" = "," ]; then
      echo "$name"
      return
    fi
  done
}

summary=()
failed=0
# run_condition NAME [VAR=VALUE...]: the gui and e2e tests, each up to N times until it fails.
run_condition() {
  local name="$1"
  shift
  local log="$logs/$name.log"
  local start=$SECONDS status=0
  echo "== $name ($*): each gui and e2e test up to $runs times"
  env "$@" ctest --preset test -L 'gui|e2e' -j "$(nproc)" --repeat "until-fail:$runs" >"$log" 2>&1 || status=$?
  local line
  line=$(grep -E 'tests passed|tests failed' "$log" | tail -n 1 || true)
  local bad
  bad=$(sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed -E 's/^\s+[0-9]+ - //' | tr '\n' ';' || true)
  summary+=("$(printf '%-8s %5ds  %s%s' "$name" $((SECONDS - start)) "${line:-no result}" "${bad:+  failed: $bad}")")
  echo "   ${summary[-1]}   (log: $log)"
  if [ "$status" -ne 0 ]; then
    failed=1
  fi
}

run_condition idle
start_load
run_condition loaded
stop_load

for zone in "Etc/GMT+12:-1200" "UTC:+0000" "Etc/GMT-14:+1400"; do
  name="${zone%%:*}" offset="${zone##*:}"
  if [ "$(zone_offset "$name")" != "$offset" ]; then
    echo "The time zone $name is not installed (package tzdata)." >&2
    exit 1
  fi
  run_condition "${name#Etc/}" TZ="$name"
done

comma=$(comma_locale)
if [ -n "$comma" ]; then
  run_condition comma LC_ALL="$comma" LANG="$comma"
else
  summary+=("comma    no locale with a decimal comma is installed: not run")
fi

echo
echo "== each gui and e2e test up to $runs times, in $SECONDS s"
printf '%s\n' "${summary[@]}"
exit "$failed"
