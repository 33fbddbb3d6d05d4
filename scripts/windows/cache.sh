# shellcheck shell=bash
# Sourced by the scripts that build libraries for Windows (build-qt.sh, build-fleet-libs.sh):
# the MinGW toolchain, the apt steps, and the cache in the user's cache folder, where each
# build goes under a name made of what decides it and is built in a private folder that is
# renamed into place when complete. One build runs at a time per cache; a second one waits.
source "$(dirname "${BASH_SOURCE[0]}")/../jobs.sh"

cross=x86_64-w64-mingw32
script_name=$(basename "$0")
log() { echo "$script_name: $*" >&2; }
die() { log "$*"; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Through sudo the cache would land in root's home, out of the user's later steps' reach.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  die "run this without sudo, as $SUDO_USER: it asks for sudo itself for the apt steps"
fi

# Part of every build's recipe: a change here builds everything afresh.
toolchain="set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cross-gcc-posix)
set(CMAKE_CXX_COMPILER $cross-g++-posix)
set(CMAKE_RC_COMPILER $cross-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$cross)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)"

package_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }

# recipe_hash LINES...: the short hash that names a build made with these.
recipe_hash() { printf '%s\n' "$@" | sha256sum | cut -c1-12; }
# cache_name PARTS...: the parts joined into a folder name.
cache_name() { local IFS=-; echo "$*" | tr ':/' '__'; }

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/ventrova"

# cache_options OPTION WHY: answers --prefix and --cached through the caller's cache_key and
# prefix_for, and ends; WHY says what is missing when there is no key. No option: nothing.
cache_options() {
  local key
  case "$1" in
    --prefix)
      key=$(cache_key)
      [ -n "$key" ] || die "$2"
      prefix_for "$key"
      exit 0 ;;
    --cached)
      key=$(cache_key)
      [ -n "$key" ] && [ -f "$(prefix_for "$key")/.complete" ]
      exit $? ;;
    "") ;;
    *) die "unknown option $1" ;;
  esac
}

install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# begin_build PREFIX: exits 0 printing PREFIX when it is complete; otherwise takes the cache's
# lock (waiting for another build to end and looking again) and makes the private folder $work.
begin_build() {
  build_prefix=$1
  if [ -f "$build_prefix/.complete" ]; then
    echo "$build_prefix"
    exit 0
  fi
  mkdir -p "$cache_root"
  exec {lock_fd}>"$cache_root/.build.lock"
  if ! flock -n "$lock_fd"; then
    log "another build for Windows is running; waiting for it to end"
    flock "$lock_fd"
  fi
  if [ -f "$build_prefix/.complete" ]; then
    echo "$build_prefix"
    exit 0
  fi
  # With the lock held no one else builds: folders left by a run that was killed can go.
  rm -rf "$cache_root"/build.*
  work=$(mktemp -d "$cache_root/build.XXXXXX")
  source_lists=()
  trap end_build_cleanup EXIT
  echo "$toolchain" > "$work/toolchain.cmake"
}

end_build_cleanup() {
  [ ${#source_lists[@]} -eq 0 ] || { $sudo rm -f "${source_lists[@]}"; $sudo apt-get update -qq || true; }
  rm -rf "$work"
}

# finish_build: what was installed into $work/stage under the final paths moves into place whole.
finish_build() {
  touch "$work/stage$build_prefix/.complete"
  mv -T "$work/stage$build_prefix" "$build_prefix"
  echo "$build_prefix"
}

# deb-src entries for every deb entry the machine uses, in the format each was written in.
# Entries that are switched off stay off.
source_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/(^|\n)Enabled:[ \t]*[Nn][Oo]/ {
           gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb[[:space:]]' "$f" | sed 's/^deb[[:space:]]/deb-src /' || true
  done
}

# fetch_sources PACKAGE=VERSION...: each Debian source package unpacked, patches applied, into
# $work/src-PACKAGE, through deb-src entries in files of their own that are removed afterwards.
fetch_sources() {
  local list=/etc/apt/sources.list.d/ventrova-windows-source.sources
  local list1=/etc/apt/sources.list.d/ventrova-windows-source.list
  local spec name
  source_entries > "$work/entries"
  grep -q . "$work/entries" || die "no apt sources found to make deb-src entries from"
  source_lists=("$list" "$list1")
  grep -v '^deb-src ' "$work/entries" | $sudo tee "$list" >/dev/null || true
  if grep -q '^deb-src ' "$work/entries"; then
    grep '^deb-src ' "$work/entries" | $sudo tee "$list1" >/dev/null
  fi
  log "fetching the sources of $*"
  # A third-party source without source packages fails its part of the update, not the rest.
  $sudo apt-get update -qq || log "some sources have no source index; going on with the others"
  for spec in "$@"; do
    name=${spec%%=*}
    mkdir -p "$work/dl-$name"
    (cd "$work/dl-$name" && apt-get source -qq --download-only "$spec" >&2) ||
      die "apt found no $spec source in this machine's sources"
  done
  $sudo rm -f "${source_lists[@]}"
  source_lists=()
  $sudo apt-get update -qq || true
  for spec in "$@"; do
    name=${spec%%=*}
    (cd "$work/dl-$name" && dpkg-source -x ./*.dsc "$work/src-$name" >&2)
  done
}

ccache_launcher=()
command -v ccache >/dev/null && ccache_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
