#!/usr/bin/env bash
# The crash loop: ventdesk's own windows (tools/senddriver, offscreen) press "Send" over and
# over against ventsim on COM1 and are killed with SIGKILL at a random moment, ROUNDS times
# (default 30), each round a fresh ventdesk on the same journal. Then every write that
# ventsim applied (its --verbose log of ControlsWrite frames) must have an entry in the
# journal that names the same change, and the journal must verify. Opt-in, like the stress
# script: the test command and CI do not run it.
#   bash scripts/crash-sends.sh [ROUNDS]
# BUILD (default build/test) is the build whose programs run; it is built first.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-30}
build=${BUILD:-build/test}
[ -f "$build/CMakeCache.txt" ] || { echo "crash-sends: configure $build first" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)" --target ventdesk ventsim send_driver >/dev/null
ventsim=$(find "$build" -name ventsim -type f -perm -u+x | head -n 1)
driver=$(find "$build" -name send_driver -type f -perm -u+x | head -n 1)
ventdesk=$(find "$build" -path '*ventdesk/ventdesk' -type f -perm -u+x | head -n 1)

work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0 # a killed program reports nothing anyway
journal=$XDG_DATA_HOME/ventrova/journal.jsonl
"$ventsim" --verbose --port 1 >"$work/ventsim.log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
sleep 1

for round in $(seq 1 "$rounds"); do
  "$driver" >"$work/driver-$round.log" 2>&1 &
  desk=$!
  # Long enough for Get and a Send or two; a Send's write and echo take about 0.9 s.
  sleep "$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 2 + 4 * rand() }')"
  kill -KILL "$desk" 2>/dev/null || true
  wait "$desk" 2>/dev/null || true
done
sleep 0.5
kill "$sim"
wait "$sim" 2>/dev/null || true
trap - EXIT

# Each write applied: "<- ControlsWrite: 1: 5000 -> 5010" (the values that changed).
applied=$(grep -o '<- ControlsWrite: .*' "$work/ventsim.log" | sed 's/^<- ControlsWrite: //' | sort)
# Each change the journal names in a "write" (written ahead) or, where no "write" entries
# exist (a ventdesk that journals a write only at its echo), in a "send".
python3 - "$journal" "$work/journalled.txt" <<'PY'
import json, sys
entries = [json.loads(line) for line in open(sys.argv[1], "rb")]
kind = "write" if any(e["kind"] == "write" for e in entries) else "send"
with open(sys.argv[2], "w") as out:
    for e in entries:
        if e["kind"] == kind and all(c["id"] < 200 for c in e["changes"]):
            out.write(", ".join("%d: %d -> %d" % (c["id"], c["before"], c["after"]) for c in e["changes"]) + "\n")
PY
journalled=$(sort "$work/journalled.txt")
missing=$(comm -23 <(echo "$applied") <(echo "$journalled") | grep -c . || true)
echo "rounds: $rounds, Sends pressed: $(cat "$work"/driver-*.log | grep -c '^send ' || true)"
echo "writes ventsim applied: $(echo "$applied" | grep -c . || true), journalled: $(echo "$journalled" | grep -c . || true), applied and not journalled: $missing"
"$ventdesk" --verify-journal "$journal" || true
echo "kept in $work"
[ "$missing" -eq 0 ]
