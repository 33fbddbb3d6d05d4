#!/usr/bin/env bash
# Proves the Windows build under Wine on this Linux machine:
#  0. both programs are Windows GUI programs (the subsystem in their PE headers): no console;
#  1. every Windows test program (unit and gui) passes on Qt's offscreen platform; the serial
#     port's test program again on a COM port mapped to a pseudo-terminal that nobody reads:
#     an idle open port costs no CPU, a write that is never taken closes the port as gone;
#  2. on a virtual X display, ventdesk.exe from the zip talks to the Linux controller simulator
#     (ventsim) through a COM port of the Wine prefix that points at ventsim's pseudo-terminal:
#     live values arrive, the "…" list shows the ports that Wine offers, "Get" reads the
#     settings, a setting stepped with "+" and sent with "Send" reaches the simulator;
#     and ventdesk.exe's CPU (with Wine's server) over 60 s of polling, against the figure that
#     the earlier 5 ms timer design of the Windows port gave here, printed with whether it is at
#     most half (a figure, no verdict);
#  3. ventflash.exe from the zip uploads the demo firmware to the boot loader simulator (bootsim)
#     the same way, and bootsim's flash then holds the firmware byte for byte;
#  4. the fleet through a bare Git repository on a path (Wine's Z: drive), set up as the README
#     tells an administrator: ventdesk.exe --port 1 --get makes a visit, ventdesk.exe --fleet-sync
#     sends its journal, which the host's git then finds in the repository line for line, and a
#     second laptop (fresh data folders, the first one's moved aside) takes it in with its own
#     --fleet-sync; then the second laptop's visit goes out, and the first laptop takes it in.
# Builds the Windows programs first (scripts/windows-build.sh --project: Qt for Windows and the
# fleet's libraries must be in the cache) and the simulators with the release preset. Installs
# Wine if missing. Everything runs in throw-away Wine prefixes and under time-outs.
#   bash scripts/windows-check.sh [--shots DIR]   DIR: screenshots of both windows
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
shots=""
case "${1:-}" in
  --shots) shots=$(realpath -m "${2:?--shots takes a folder}"); mkdir -p "$shots" ;;
  "") ;;
  *) echo "windows-check.sh: unknown option $1" >&2; exit 2 ;;
esac

needed=(wine wine64 xvfb xdotool binutils unzip python3 git)
[ -z "$shots" ] || needed+=(imagemagick)
bash scripts/install-deps.sh --only "${needed[@]}"

bash scripts/windows-build.sh --project
qt=$(bash scripts/windows/build-qt.sh --prefix)
libs=$(bash scripts/windows/build-fleet-libs.sh --prefix)
sims=build/release/tools
if [ ! -x "$sims/ventsim/ventsim" ] || [ ! -x "$sims/bootsim/bootsim" ]; then
  cmake --preset release >/dev/null
fi
cmake --build --preset release -j "$build_jobs" --target ventsim bootsim >/dev/null

# ventdesk.exe's CPU while polling, in % of a core with Wine's server, when the Windows port
# still looked at its reads with a 5 ms timer: measured by this check on idle cores, 23.6 and
# 21.0 in two runs; the lower one stands, so that the aim below is not met by a generous figure.
timer_design_cpu=21.0

work=$(mktemp -d /tmp/ventrova-windows-check.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]+"${pids[@]}"}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX="$work/wine" timeout 20 wineserver -k 2>/dev/null || true
  for pid in "${pids[@]+"${pids[@]}"}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
started() { pids+=("$!"); }

fail() {
  echo "windows-check: FAILED: $*" >&2
  exit 1
}
# wait_until SECONDS WHAT COMMAND...: polls COMMAND every 0.2 s until it succeeds.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "no $what within $seconds s"
    sleep 0.2
  done
}
windows_path() { echo "Z:${1//\//\\}"; }

# 0. GUI programs: Windows opens no console beside them, and no console can end them.
echo "== PE subsystem"
for exe in ventdesk ventflash; do
  subsystem=$(x86_64-w64-mingw32-objdump -p "build/windows/$exe/$exe.exe" | sed -n 's/^Subsystem[[:space:]]*//p')
  echo "   $exe.exe: $subsystem"
  [[ "$subsystem" == *"(Windows GUI)"* ]] || fail "$exe.exe is not a Windows GUI program"
done

# One virtual display for everything: Wine wants one even for offscreen programs.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1920x1200x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
started
read -r -t 20 -u "$display_fd" display_number || fail "Xvfb did not start"
export DISPLAY=":$display_number"

export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "== Wine prefix"
timeout 300 wineboot -i >/dev/null 2>&1 || fail "wineboot did not finish"
timeout 120 wineserver -w || true

# 1. The test programs, each with Qt's DLLs on the path; Qt finds its plugins beside them. On
# Windows the offscreen platform reads its fonts from one folder: Liberation, in Arial's metrics.
echo "== Windows test programs (offscreen)"
fonts=$(windows_path /usr/share/fonts/truetype/liberation2)
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
dll_path="$(windows_path "$qt/bin");$(windows_path "$libs/bin");$(windows_path "$gcc_dir");$(windows_path /usr/x86_64-w64-mingw32/lib)"
export WINEPATH="$dll_path"
mapfile -t tests < <(cd build/windows && ctest -N | sed -n 's/^ *Test *#[0-9]*: *//p' |
  while read -r name; do find "$PWD" -name "$name.exe" -print -quit; done)
passed=0
failed=()
for exe in "${tests[@]}"; do
  name=$(basename "$exe" .exe)
  if (cd "$(dirname "$exe")" && WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR="$fonts" \
        WINEQT_FORCE_STDERR_LOGGING=1 timeout 300 wine "$exe" > "$work/$name.log" 2>&1); then
    passed=$((passed + 1))
    echo "   $name: $(grep -E '^Totals:' "$work/$name.log" | tail -n 1)"
  else
    failed+=("$name")
    echo "   $name: FAILED"
    # A program that crashed or did not start says why only in its last lines.
    { grep -E '^(FAIL!|   Loc:|Totals:)' "$work/$name.log" || tail -n 15 "$work/$name.log"; } | head -n 20 | sed 's/^/      /'
  fi
done
echo "   $passed of ${#tests[@]} Windows test programs passed"
unset WINEPATH

# The programs as an engineer gets them: the zip, unpacked.
unzip -q dist/ventrova-windows-x64.zip -d "$work/app"
app="$work/app/ventrova-windows-x64"
export XDG_CONFIG_HOME="$work/config"

# start_simulator NAME PORT ARGS...: starts it on COM<PORT> of this machine's ports folder and
# maps the prefix's COM<PORT> to the same pseudo-terminal. Wine remakes its comN links from the
# serial devices it finds whenever its server starts, but keeps the ports named in the registry:
# so both, and the server restarts before the programs start.
start_simulator() {
  local name=$1 port=$2
  shift 2
  "$sims/$name/$name" --port "$port" "$@" > "$work/$name.log" 2>&1 &
  started
  local link="$XDG_CONFIG_HOME/ventrova/ports/COM$port" device
  wait_until 10 "COM$port link from $name" test -L "$link"
  device=$(readlink "$link")
  timeout 60 wine reg add 'HKLM\Software\Wine\Ports' /v "COM$port" /d "$device" /f >/dev/null
  ln -sfn "$device" "$WINEPREFIX/dosdevices/com$port"
}

# window NAME: the id of the visible window with exactly this title.
window() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
has_window() { [ -n "$(window "$1")" ]; }
no_window() { [ -z "$(window "$1")" ]; }
# click TITLE X Y: a left click at X,Y in the window's client area.
click() {
  local id
  id=$(window "$1")
  xdotool mousemove --window "$id" "$2" "$3" click 1
}
# press TITLE KEY: a key press in that window.
press() {
  local id
  id=$(window "$1")
  timeout 10 xdotool windowfocus --sync "$id" key "$2"
}
count() { grep -c -- "$2" "$work/$1.log" || true; }
log_has() { grep -q -- "$2" "$work/$1.log"; }
more_than() { [ "$(count "$1" "$2")" -gt "$3" ]; }
# shot TITLE FILE: a picture of that window once it has settled, two pictures in a row alike
# (for 10 s at most), so that a list still filling or a page still redrawing is not what is kept.
shot() {
  [ -n "$shots" ] || return 0
  local id deadline=$((SECONDS + 10)) previous="" now
  id=$(window "$1")
  while import -window "$id" -strip "$work/shot.png" && now=$(sha256sum < "$work/shot.png") &&
        [ "$now" != "$previous" ] && [ $SECONDS -lt $deadline ]; do
    previous=$now
  done
  mv "$work/shot.png" "$shots/$2"
}

start_simulator ventsim 1 --verbose
start_simulator bootsim 2 --save "$work/flash.bin"
bootsim_pid=${pids[-1]}
# COM3: a pseudo-terminal whose far end is held open and never read, for the port's tests.
python3 -c 'import os, pty, time
host, device = pty.openpty()
print(os.ttyname(device), flush=True)
time.sleep(3600)' > "$work/stalled.txt" &
started
wait_until 10 "the unread pseudo-terminal" test -s "$work/stalled.txt"
stalled=$(cat "$work/stalled.txt")
timeout 60 wine reg add 'HKLM\Software\Wine\Ports' /v COM3 /d "$stalled" /f >/dev/null
ln -sfn "$stalled" "$WINEPREFIX/dosdevices/com3"
timeout 60 wineserver -k || true
timeout 60 wineserver -w || true

# 1, continued: the serial port's test program on COM3. Wine hands a variable on to Windows
# programs under its name without the WINE prefix.
echo "== the serial port's tests on COM3, whose far end never reads"
port_test=$(find "$PWD/build/windows" -name test_comport_windows.exe -print -quit)
if (cd "$(dirname "$port_test")" && WINEPATH="$dll_path" WINEVENTROVA_TEST_STALLED_PORT=COM3 \
      VENTROVA_TEST_STALLED_PORT=COM3 WINEQT_QPA_PLATFORM=offscreen WINEQT_FORCE_STDERR_LOGGING=1 \
      timeout 300 wine "$port_test" > "$work/port-test.log" 2>&1) &&
   ! grep -q "names no port" "$work/port-test.log"; then
  echo "   $(grep -E '^Totals:' "$work/port-test.log" | tail -n 1)"
  sed -n 's/^QINFO *: *[^ ]* *\(the stalled write.*\)/   \1/p' "$work/port-test.log"
else
  failed+=("test_comport_windows on COM3")
  echo "   test_comport_windows on COM3: FAILED"
  grep -E '^(FAIL!|SKIP|   Loc:|Totals:)' "$work/port-test.log" | head -n 20 | sed 's/^/      /'
fi

# The process whose name matches the pattern NAME in this check's Wine prefix (a Windows
# program's name is its file name; Wine's server is wineserver64 on 64-bit Debian).
prefix_process() {
  local p
  for p in /proc/[0-9]*; do
    grep -qxE "$1" "$p/comm" 2>/dev/null || continue
    tr '\0' '\n' < "$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    echo "${p#/proc/}"
    return 0
  done
  return 1
}
# The CPU time of processes, in clock ticks.
cpu_ticks() {
  local pid sum=0
  for pid in "$@"; do sum=$((sum + $(awk '{ print $14 + $15 }' "/proc/$pid/stat"))); done
  echo "$sum"
}
# cpu_share SECONDS NAME: percent of one core that NAME and Wine's server take meanwhile.
cpu_share() {
  local pids before after
  pids=("$(prefix_process "$2")" "$(prefix_process 'wineserver(64)?')")
  before=$(cpu_ticks "${pids[@]}")
  sleep "$1"
  after=$(cpu_ticks "${pids[@]}")
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$1" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

# 2. ventdesk against ventsim on COM1 (ventdesk opens port 1 at start).
echo "== ventdesk.exe against ventsim on COM1"
desk="Ventrova XL Control Center v3.04"
t0=$(date +%s.%N)
(cd "$app" && exec wine ventdesk.exe > "$work/ventdesk.log" 2>&1) &
started
wait_until 60 "ventdesk window" has_window "$desk"
awk -v t0="$t0" -v t1="$(date +%s.%N)" 'BEGIN { printf "   start-up to the window: %.1f s\n", t1 - t0 }' 
wait_until 30 "live values (5 process replies)" more_than ventsim "-> ProcessReply" 4
requests=$(count ventsim '<- ProcessRequest')
echo "   live values: $requests process requests answered"
# ventdesk asks again only after it has shown the reply before: then the pages hold live values.
wait_until 10 "a poll after the pages were drawn" more_than ventsim '<- ProcessRequest' "$requests"
shot "$desk" ventdesk-live.png

# The "…" list: the ports that Wine offers (its device map's COM1 to COM4 here), as Windows
# would list them, and which one ventdesk uses now.
click "$desk" 77 37 # "…"
wait_until 20 "the port list" has_window "Serial ports"
shot "Serial ports" ventdesk-ports.png
press "Serial ports" Escape
wait_until 10 "the port list's end" no_window "Serial ports"
echo "   the port list opened from the \"…\" button, and closed again"

click "$desk" 88 92 # "Get"
wait_until 20 "controls request after Get" log_has ventsim "<- ControlsRequest"
wait_until 20 "controls reply" log_has ventsim "-> ControlsReply"
# ventdesk polls again once it has taken the settings in: only then may they be edited and sent.
polled_after_get() { awk '/-> ControlsReply/ { got = 1 } got && /<- ProcessRequest/ { n++ } END { exit !(n > 0) }' "$work/ventsim.log"; }
wait_until 20 "a poll after Get" polled_after_get
echo "   Get: the controller's settings were read"

click "$desk" 159 200 # the page tab "M02 Ventilation"
click "$desk" 414 299 # its first setting, "Supply air 1", below the search line: the editing panel opens
press "$desk" plus
click "$desk" 244 92 # "Send"
wait_until 10 "Send's question" has_window "Warning"
press "Warning" Return
wait_until 20 "controls write after Send" log_has ventsim "<- ControlsWrite: "
written=$(grep -- "<- ControlsWrite: " "$work/ventsim.log" | head -n 1)
echo "   Send: ventsim got${written#*<-}"
[[ "$written" == *" -> "* ]] || fail "the write changed no value: $written"
if grep -E "bad checksum|unfinished|stray" "$work/ventsim.log"; then
  fail "ventsim saw broken frames"
fi
shot "$desk" ventdesk-sent.png

# 2, continued: what polling costs, with this design and with the timer design before it.
echo "== ventdesk.exe's CPU over 60 s of polling, its own and Wine's server's"
polls_before=$(count ventsim '<- ProcessRequest')
event_cpu=$(cpu_share 60 'ventdesk\.exe')
echo "   event-driven port: $event_cpu % of a core ($(($(count ventsim '<- ProcessRequest') - polls_before)) polls)"
kill -KILL "$(prefix_process 'ventdesk\.exe')"
wait_until 20 "ventdesk's end" no_window "$desk"
echo "   timer design:       $timer_design_cpu % of a core (measured once, written in this script)"
# A figure, like a benchmark's, not a verdict: CPU shares swing with the machine, and a
# check that fails on them would not mean the same everywhere.
if awk -v e="$event_cpu" -v t="$timer_design_cpu" 'BEGIN { exit !(2 * e <= t) }'; then
  echo "   aim (at most half the timer design's): met"
else
  echo "   aim (at most half the timer design's): NOT met"
fi

# 3. ventflash uploads the demo firmware to bootsim on COM2.
echo "== ventflash.exe uploads the demo firmware to bootsim on COM2"
flash="Ventrova XL Uploader v2.00"
cp tools/bootsim/samples/demo-firmware.hex "$work/demo-firmware.hex"
printf '[Standard]\r\nComport=2\r\nFileName=%s\r\nVerify=1\r\n' "$(windows_path "$work/demo-firmware.hex")" \
  > "$app/default.ini"
(cd "$app" && exec wine ventflash.exe > "$work/ventflash.log" 2>&1) &
started
wait_until 60 "ventflash window" has_window "$flash"
wait_until 20 "port open (bootsim sees the host)" log_has bootsim "host opened the port"
click "$flash" 172 120 # "UpLoad to Ventrova XL"
# While it runs, the title starts with the percentage done; at the end it is the caption again.
wait_until 20 "upload start" log_has bootsim "Write Memory"
wait_until 300 "end of the upload" has_window "$flash"
log_has bootsim "Read Memory" || fail "no verify reads"
echo "   $(count bootsim 'Write Memory') blocks written, $(count bootsim 'Read Memory') read back"
shot "$flash" ventflash-uploaded.png
kill -USR1 "$bootsim_pid" # bootsim writes its flash
wait_until 10 "bootsim's flash file" test -s "$work/flash.bin"
# The firmware as flash holds it: from its lowest address, its gaps erased (0xFF).
objcopy -I ihex -O binary --gap-fill 0xff "$work/demo-firmware.hex" "$work/firmware.bin"
offset=$(($(objdump -h -I ihex "$work/demo-firmware.hex" 2>/dev/null | awk '/\.sec1/ {print "0x" $4}') - 0x08000000))
size=$(stat -c %s "$work/firmware.bin")
cmp -n "$size" "$work/firmware.bin" <(tail -c +$((offset + 1)) "$work/flash.bin") ||
  fail "bootsim's flash differs from the firmware file"
echo "   bootsim's flash holds the $size bytes of the firmware"
# 4. The fleet through a bare repository on a path. A laptop is what %APPDATA%\ventrova (its
# ventdesk.ini) and %LOCALAPPDATA%\ventrova (the journal and the fleet's clone) hold.
echo "== the fleet: ventdesk.exe --fleet-sync to a bare repository on Z:"
fleet="$work/fleet.git"
git init -q --bare --initial-branch=main "$fleet"
git -C "$fleet" config receive.denyNonFastForwards true
git -C "$fleet" config receive.denyDeletes true
# windows_folder NAME: the prefix's folder named by that environment variable, as a host path.
windows_folder() { winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')" 2>/dev/null; }
settings="$(windows_folder APPDATA)/ventrova/ventdesk.ini"
journal="$(windows_folder LOCALAPPDATA)/ventrova/journal.jsonl"
# laptop: points this laptop's ventdesk at the fleet.
laptop() {
  mkdir -p "$(dirname "$settings")"
  printf '\r\n[Fleet]\r\nUrl=%s\r\n' "$(windows_path "$fleet")" >> "$settings"
}
# fleet_sync NAME: ventdesk.exe --fleet-sync, its output in NAME.log; it must end with exit code 0.
fleet_sync() {
  (cd "$app" && timeout 120 wine ventdesk.exe --fleet-sync > "$work/$1.log" 2>&1) ||
    { sed 's/^/      /' "$work/$1.log"; fail "$1: ventdesk.exe --fleet-sync did not end with exit code 0"; }
  sed -n 's/^fleet: /   '"$1"': /p' "$work/$1.log"
}
# visit: a visit to the unit on ventsim, as a script makes it (it reads the settings).
visit() {
  (cd "$app" && timeout 120 wine ventdesk.exe --port 1 --get "$(windows_path "$work/visit.ctl")" --yes \
     > "$work/get.log" 2>&1) || { sed 's/^/      /' "$work/get.log"; fail "ventdesk.exe --get did not read the settings"; }
  [ -s "$journal" ] || fail "the visit of --get left no journal at $journal"
}
# swap_to NAME WAS: moves this laptop's folders aside as WAS, and NAME's back where they were
# (fresh ones where there are none).
swap_to() {
  local folder
  for folder in "$(dirname "$settings")" "$(dirname "$journal")"; do
    mv "$folder" "$folder-$2"
    [ ! -d "$folder-$1" ] || mv "$folder-$1" "$folder"
  done
}
laptop
visit
fleet_sync laptop-1
grep -Eq '^fleet: 0 new entries received, [1-9][0-9]* sent' "$work/laptop-1.log" ||
  fail "the first laptop sent nothing"
mapfile -t sent < <(git -C "$fleet" ls-tree -r --name-only main journals/)
[ ${#sent[@]} -eq 1 ] || fail "the repository holds ${#sent[@]} journals, not the first laptop's one"
cmp -s "$journal" <(git -C "$fleet" show "main:${sent[0]}") ||
  fail "${sent[0]} in the repository is not the first laptop's journal"
echo "   the repository holds ${sent[0]}: the first laptop's journal, $(wc -l < "$journal") lines, byte for byte"
lines=$(wc -l < "$journal")

swap_to laptop-2 laptop-1
laptop
fleet_sync laptop-2
grep -Eq "^fleet: $lines new entries received, 0 sent" "$work/laptop-2.log" ||
  fail "the second laptop did not take in the $lines lines of the first one's journal"
arrived="$(dirname "$journal")/fleet/${sent[0]}"
cmp -s "$arrived" <(git -C "$fleet" show "main:${sent[0]}") ||
  fail "the second laptop's copy of ${sent[0]} differs from the repository's"
echo "   the second laptop took the journal in: %LOCALAPPDATA%\\ventrova\\fleet\\${sent[0]//\//\\}"
# Its own visit goes out on top of the first laptop's commit, and the first laptop's clone,
# already made, takes it in.
visit
lines=$(wc -l < "$journal")
fleet_sync laptop-2
grep -Eq "^fleet: 0 new entries received, $lines sent" "$work/laptop-2.log" ||
  fail "the second laptop did not send the $lines lines of its journal"
swap_to laptop-1 laptop-2
fleet_sync laptop-1
grep -Eq "^fleet: $lines new entries received, 0 sent" "$work/laptop-1.log" &&
  grep -Eq "^fleet: 2 journals" "$work/laptop-1.log" ||
  fail "the first laptop did not take in the second one's journal"
echo "   the second laptop's own visit went out, and the first laptop took it in"

# The programs' checks run even when a test program failed: both tell what is wrong.
[ ${#failed[@]} -eq 0 ] || fail "test programs: ${failed[*]}"
echo "windows-check: all passed"
