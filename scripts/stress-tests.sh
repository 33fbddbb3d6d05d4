#!/usr/bin/env bash
# Runs the gui and e2e tests (or those that -R picks) N times over (default 20) in each
# condition that could bring a race or a clock fault to light, and says how many runs failed
# in each:
#   idle      the machine as it is (let nothing else run, for idle cores)
#   loaded    every core kept busy by a load process that this script starts and ends
#   GMT+12, UTC, GMT-14   three time zones spread over the day
#   comma     a locale with a decimal comma, when one is installed
# Builds once, as scripts/test.sh does. Opt-in: the test command and CI do not run it.
#   bash scripts/stress-tests.sh [-j JOBS] [-R REGEX] [N [CONDITION...]]
# Names after N pick conditions (idle loaded GMT+12 UTC GMT-14 comma); none means all of them.
# -j (or STRESS_JOBS) runs that many tests at a time, every core by default; -R (or
# STRESS_REGEX) runs only the tests whose name matches, whatever their label.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
usage() {
  echo "usage: bash scripts/stress-tests.sh [-j JOBS] [-R REGEX] [N [CONDITION...]]" >&2
  echo "  -j JOBS: tests at a time (or STRESS_JOBS), default every core ($(nproc))" >&2
  echo "  -R REGEX: only the tests whose name matches (or STRESS_REGEX), default the gui and e2e tests" >&2
  echo "  N: how often each test runs, default 20" >&2
  echo "  CONDITION: idle loaded GMT+12 UTC GMT-14 comma; all of them when none is named" >&2
  exit 2
}
test_jobs="${STRESS_JOBS:-$(nproc)}"
regex="${STRESS_REGEX:-}"
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || usage; test_jobs=$2; shift 2 ;;
    -j*) test_jobs=${1#-j}; shift ;;
    -R) [ $# -ge 2 ] || usage; regex=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
[[ "$test_jobs" =~ ^[1-9][0-9]*$ ]] || usage
if [ -n "$regex" ]; then
  selection=(-R "$regex")
  picked="each test matching '$regex'"
else
  selection=(-L 'gui|e2e')
  picked="each gui and e2e test"
fi
runs="${1:-20}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || usage
shift || true
all_conditions=(idle loaded GMT+12 UTC GMT-14 comma)
chosen=("$@")
[ ${#chosen[@]} -gt 0 ] || chosen=("${all_conditions[@]}")
for c in "${chosen[@]}"; do
  [[ " ${all_conditions[*]} " == *" $c "* ]] || usage
done
wanted() { [[ " ${chosen[*]} " == *" $1 "* ]]; }

bash scripts/install-deps.sh
cmake --preset test
cmake --build --preset test -j "$build_jobs"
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
# run_condition NAME [VAR=VALUE...]: the chosen tests, each up to N times until it fails.
run_condition() {
  local name="$1"
  shift
  local log="$logs/$name.log"
  local start=$SECONDS status=0
  echo "== $name ($*): $picked up to $runs times, $test_jobs at a time"
  env "$@" ctest --preset test "${selection[@]}" -j "$test_jobs" --repeat "until-fail:$runs" >"$log" 2>&1 || status=$?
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

if wanted idle; then
  run_condition idle
fi
if wanted loaded; then
  start_load
  run_condition loaded
  stop_load
fi

for zone in "Etc/GMT+12:-1200" "UTC:+0000" "Etc/GMT-14:+1400"; do
  name="${zone%%:*}" offset="${zone##*:}"
  wanted "${name#Etc/}" || continue
  if [ "$(zone_offset "$name")" != "$offset" ]; then
    echo "The time zone $name is not installed (package tzdata)." >&2
    exit 1
  fi
  run_condition "${name#Etc/}" TZ="$name"
done

if wanted comma; then
  comma=$(comma_locale)
  if [ -n "$comma" ]; then
    run_condition comma LC_ALL="$comma" LANG="$comma"
  else
    summary+=("comma    no locale with a decimal comma is installed: not run")
  fi
fi

echo
echo "== $picked up to $runs times, $test_jobs at a time, in $SECONDS s"
printf '%s\n' "${summary[@]}"
exit "$failed"
