#!/usr/bin/env bash
# Opt-in, never run by CI: the README's two commands on a fresh, minimal Debian 12.
# Makes a bookworm root with debootstrap (mirror read from this machine's apt sources),
# clones the committed state of this branch into it and, as root inside a chroot, starts
# scripts/run.sh (ventsim must answer ventdesk's polls and ventdesk must stay up) and then
# runs scripts/test.sh. Needs root and debootstrap. Mounts live in a private namespace, so
# nothing stays mounted when the script ends.
#   bash scripts/fresh-root-check.sh [--root DIR] [--reuse] [--skip-test | --test-only] [-- test.sh arguments]
#   bash scripts/fresh-root-check.sh [--root DIR] [--reuse] --deb PACKAGE
# --reuse keeps a root from an earlier run (quicker, but no longer fresh). --test-only leaves
# out run.sh, so that the test command's time includes installing the packages. --deb tries
# the Debian package (scripts/package.sh) as a new user would instead: `apt install ./…deb`,
# then ventdesk (on Qt's offscreen platform: the root has no display) against ventsim.
set -euo pipefail
cd "$(dirname "$0")/.."

root=/var/tmp/ventrova-fresh-root
reuse=0
skip_test=0
skip_run=0
deb=""
while [ $# -gt 0 ]; do
  case "$1" in
    --deb) deb=$(realpath "$2"); shift 2 ;;
    --root) root="$2"; shift 2 ;;
    --reuse) reuse=1; shift ;;
    --skip-test) skip_test=1; shift ;;
    --test-only) skip_run=1; shift ;;
    --) shift; break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "needs debootstrap: apt-get install debootstrap" >&2; exit 1; }

# The first Debian mirror of this machine's sources that carries bookworm (one-line or deb822 form).
mirror_from_sources() {
  local files
  files=$(ls /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [ -n "$files" ] || return 0
  awk '
    FNR == 1 { types = ""; uris = ""; suites = "" }
    FILENAME ~ /\.list$/ && $1 == "deb" {
      i = 2
      if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
      if ($(i + 1) == "bookworm") { print $i; exit }
    }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[[:space:]]*$/) { types = ""; uris = ""; suites = ""; next }
      if ($1 == "Types:") types = $0
      if ($1 == "URIs:") uris = $2
      if ($1 == "Suites:") suites = $0 " "
      if (types ~ / deb( |$)/ && suites ~ / bookworm / && uris != "") { print uris; exit }
    }' $files
}

# Only a folder that this script made is ever replaced: it carries this mark.
mark="$root/etc/ventrova-fresh-root"
if [ -e "$root" ] && [ ! -f "$mark" ]; then
  echo "$root exists and is not a root that this script made: choose another --root" >&2
  exit 2
fi
if [ "$reuse" -eq 0 ] || [ ! -f "$mark" ]; then
  mirror=$(mirror_from_sources)
  [ -n "$mirror" ] || { echo "no bookworm mirror in /etc/apt/sources.list*" >&2; exit 1; }
  [ -f "$mark" ] && rm -rf --one-file-system "$root"
  echo "== debootstrap bookworm (minbase) from $mirror into $root"
  start=$SECONDS
  log=$(mktemp)
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 || { tail -20 "$log" >&2; exit 1; }
  rm -f "$log"
  touch "$mark"
  echo "   $((SECONDS - start)) s"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

if [ -n "$deb" ]; then
  rm -f "$root"/root/ventrova_*.deb
  cp "$deb" "$root/root/"
  cat >"$root/root/fresh-check-inside.sh" <<'INSIDE'
set -euo pipefail
cd /root
export HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
unset DISPLAY WAYLAND_DISPLAY
echo "== apt install ./$(basename ventrova_*.deb)"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt install -y -q ./ventrova_*.deb >/root/apt.log 2>&1 || { tail -20 /root/apt.log; exit 1; }
grep -E '^(Setting up ventrova|[0-9]+ upgraded)' /root/apt.log | sed 's/^/   /'
for f in /usr/bin/ventdesk /usr/bin/ventflash /usr/bin/ventsim /usr/bin/bootsim \
         /usr/share/applications/ventdesk.desktop /usr/share/applications/ventflash.desktop \
         /usr/share/icons/hicolor/scalable/apps/ventdesk.svg /usr/share/icons/hicolor/scalable/apps/ventflash.svg \
         /usr/share/doc/ventrova/README.md; do
  [ -e "$f" ] || { echo "the package did not install $f" >&2; exit 1; }
done
echo "   programs, menu entries, icons and README in place"
echo "== ventdesk against ventsim on COM1"
ventsim --port 1 --verbose >/root/ventsim.log 2>&1 &
sim=$!
until grep -q "COM1" /root/ventsim.log; do kill -0 "$sim" || { cat /root/ventsim.log; exit 1; }; sleep 0.2; done
QT_QPA_PLATFORM=offscreen ventdesk >/root/ventdesk.log 2>&1 &
desk=$!
for _ in $(seq 1 100); do
  [ "$(grep -c -- '-> ProcessReply' /root/ventsim.log || true)" -ge 5 ] && break
  kill -0 "$desk" || { cat /root/ventdesk.log; echo "ventdesk ended" >&2; exit 1; }
  sleep 0.2
done
replies=$(grep -c -- '-> ProcessReply' /root/ventsim.log || true)
kill -0 "$desk" || { cat /root/ventdesk.log; echo "ventdesk ended" >&2; exit 1; }
[ "$replies" -ge 5 ] || { cat /root/ventdesk.log /root/ventsim.log | tail -20; echo "ventdesk polled too little" >&2; exit 1; }
echo "   ventdesk (pid $desk) polls: ventsim sent $replies process replies"
kill "$desk" "$sim"
INSIDE
else
# A clean clone: only what is committed, as a new user gets it.
rm -rf "$root/root/ventrova"
git clone -q --no-local --no-hardlinks "$PWD" "$root/root/ventrova"
git -C "$root/root/ventrova" checkout -q "$(git rev-parse HEAD)"
echo "== clone of $(git rev-parse --short HEAD) in $root/root/ventrova"

# Runs inside the chroot: first the run command, then the test command.
cat >"$root/root/fresh-check-inside.sh" <<'INSIDE'
set -euo pipefail
cd /root/ventrova
export HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
unset DISPLAY WAYLAND_DISPLAY

if [ "${SKIP_RUN:-0}" -eq 0 ]; then
  echo "== bash scripts/run.sh --verbose"
  start=$SECONDS
  bash scripts/run.sh --verbose >/root/run.log 2>&1 &
  run=$!
  # Building comes first: wait for the simulator's start line, then give ventdesk time to poll.
  until grep -q "controller on COM1" /root/run.log; do
    kill -0 "$run" 2>/dev/null || { tail -40 /root/run.log; echo "run.sh stopped early" >&2; exit 1; }
    sleep 2
  done
  echo "   built and started in $((SECONDS - start)) s"
  sleep 10
  desk=""  # procps (pgrep) is not part of a minimal root
  for p in /proc/[0-9]*; do [ "$(cat "$p/comm" 2>/dev/null)" = ventdesk ] && desk=${p#/proc/}; done
  frames=$(grep -c "^-> " /root/run.log || true)
  [ -n "$desk" ] || { tail -40 /root/run.log; echo "ventdesk is not running after 10 s" >&2; exit 1; }
  [ "$frames" -gt 0 ] || { tail -40 /root/run.log; echo "ventsim sent no reply in 10 s" >&2; exit 1; }
  echo "   ventdesk (pid $desk) up after 10 s, ventsim sent $frames replies"
  kill $desk
  wait "$run" || true
fi

[ "${SKIP_TEST:-0}" -eq 1 ] && exit 0
echo "== bash scripts/test.sh $*"
start=$SECONDS
bash scripts/test.sh "$@"
echo "   $((SECONDS - start)) s"
INSIDE
fi

# /proc, /dev, /dev/pts (pseudo-terminals), /dev/shm and /tmp as on a real machine, in a
# mount and process namespace of their own: everything started inside ends with it.
SKIP_TEST=$skip_test SKIP_RUN=$skip_run unshare --mount --pid --fork --mount-proc="$root/proc" bash -euo pipefail -c '
  root=$1; shift
  mount --make-rprivate /
  mount --rbind /dev "$root/dev"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
  mount -t tmpfs tmpfs "$root/dev/shm"
  mount -t tmpfs tmpfs "$root/tmp"
  mount -t sysfs sysfs "$root/sys"
  chroot "$root" /bin/bash /root/fresh-check-inside.sh "$@"
' fresh-root "$root" "$@"
echo "== the fresh root passed"
