#!/usr/bin/env bash
# Builds Qt's base module (Core, Gui, Widgets, Test; the windows and offscreen platform
# plugins) for 64-bit Windows with MinGW-w64, from Debian's own qt6-base source of the same
# version as the host's Qt tools, which the cross-build uses as its moc, rcc and uic.
# The result is kept in the user's cache folder under a name made of what decides it: Qt's
# Debian version, the MinGW compiler's version and a hash of the build recipe (configure
# options, toolchain, source patch). It is built once per machine and user, in a private
# folder that is renamed into place when complete; a second run at the same time waits.
#   bash scripts/windows/build-qt.sh           builds if needed, prints the install folder
#   bash scripts/windows/build-qt.sh --prefix  only prints the install folder
#   bash scripts/windows/build-qt.sh --cached  exits 0 when the build is in the cache
# Run it as the user who builds: only the apt steps (the MinGW compiler, a passing deb-src
# entry) run as root, through sudo where the user is not root.
set -euo pipefail
source "$(dirname "$0")/../jobs.sh"

cross=x86_64-w64-mingw32
log() { echo "build-qt.sh: $*" >&2; }
die() { log "$*"; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Through sudo the cache would land in root's home, out of the user's later steps' reach.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  die "run this without sudo, as $SUDO_USER: it asks for sudo itself for the apt steps"
fi

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
[ -n "$qt_version" ] || die "the host's Qt tools (qt6-base-dev-tools) are not installed"
upstream=${qt_version%%+*}

# The recipe: everything below that changes the built Qt, apart from the paths of this run.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_opengl=OFF -DFEATURE_jpeg=OFF -DFEATURE_ico=OFF
  -DFEATURE_direct2d=ON
  -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF
)
# Qt 6.4.2 keeps dynamic OpenGL on when OpenGL is off, and the windows platform plugin then
# refers to an OpenGL class that is not built: guard that reference.
patch_file=src/plugins/platforms/windows/qwindowswindow.cpp
patch_expr='/^static inline bool isSoftwareGl/,/^}/ s/QT_CONFIG(dynamicgl)/QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/'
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

# cache_key: empty while the MinGW compiler is not installed.
cache_key() {
  local compiler runtime recipe
  compiler=$(package_version g++-mingw-w64-x86-64-posix)
  runtime=$(package_version mingw-w64-x86-64-dev)
  [ -n "$compiler" ] && [ -n "$runtime" ] || return 0
  recipe=$(printf '%s\n' "${qt_options[@]}" "$patch_file" "$patch_expr" "$toolchain" "mingw-w64 $runtime")
  echo "$qt_version-mingw-$compiler-$(sha256sum <<<"$recipe" | cut -c1-12)" | tr ':/' '__'
}

root="${XDG_CACHE_HOME:-$HOME/.cache}/ventrova"
prefix_for() { echo "$root/qt-$1"; }

case "${1:-}" in
  --prefix)
    key=$(cache_key)
    [ -n "$key" ] || die "the MinGW compiler (g++-mingw-w64-x86-64-posix) is not installed"
    prefix_for "$key"
    exit 0 ;;
  --cached)
    key=$(cache_key)
    [ -n "$key" ] && [ -f "$(prefix_for "$key")/.complete" ]
    exit $? ;;
  "") ;;
  *) die "unknown option $1" ;;
esac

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

install_packages "g++-mingw-w64-x86-64-posix" dpkg-dev ninja-build cmake perl
key=$(cache_key)
[ -n "$key" ] || die "the MinGW compiler did not install"
prefix=$(prefix_for "$key")
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# One build at a time per cache: a second run waits, then finds the first one's result.
mkdir -p "$root"
exec {lock_fd}>"$root/.build.lock"
if ! flock -n "$lock_fd"; then
  log "another build of Qt for Windows is running; waiting for it to end"
  flock "$lock_fd"
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
# With the lock held no one else builds: folders left by a run that was killed can go.
rm -rf "$root"/build.*
work=$(mktemp -d "$root/build.XXXXXX")
source_lists=()
cleanup() {
  [ ${#source_lists[@]} -eq 0 ] || { $sudo rm -f "${source_lists[@]}"; $sudo apt-get update -qq || true; }
  rm -rf "$work"
}
trap cleanup EXIT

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

fetch_source() {
  local list=/etc/apt/sources.list.d/ventrova-qt-source.sources
  local list1=/etc/apt/sources.list.d/ventrova-qt-source.list
  source_entries > "$work/entries"
  grep -q . "$work/entries" || die "no apt sources found to make deb-src entries from"
  source_lists=("$list" "$list1")
  grep -v '^deb-src ' "$work/entries" | $sudo tee "$list" >/dev/null || true
  if grep -q '^deb-src ' "$work/entries"; then
    grep '^deb-src ' "$work/entries" | $sudo tee "$list1" >/dev/null
  fi
  log "fetching the qt6-base $qt_version source"
  # A third-party source without source packages fails its part of the update, not the rest.
  $sudo apt-get update -qq || log "some sources have no source index; going on with the others"
  mkdir -p "$work/dl"
  (cd "$work/dl" && apt-get source -qq --download-only "qt6-base=$qt_version" >&2) ||
    die "apt found no qt6-base $qt_version source in this machine's sources"
  $sudo rm -f "${source_lists[@]}"
  source_lists=()
  $sudo apt-get update -qq || true
  (cd "$work/dl" && dpkg-source -x ./*.dsc "$work/src" >&2)
  sed -i "$patch_expr" "$work/src/$patch_file"
}

# The +dfsg tarball lacks the Wintab headers that the windows platform plugin includes; Wine's
# own are a free implementation of the same interface. They come unpacked, not installed.
fetch_wintab() {
  mkdir -p "$work/wine" "$work/wintab"
  (cd "$work/wine" && apt-get download -qq libwine-dev >&2 && dpkg-deb -x ./libwine-dev_*.deb root) ||
    die "could not fetch libwine-dev, whose wintab.h Qt's windows platform plugin needs"
  local header
  header=$(find "$work/wine/root" -name wintab.h -path '*windows*' | head -n 1)
  [ -n "$header" ] && [ -f "$(dirname "$header")/pktdef.h" ] ||
    die "libwine-dev holds no wintab.h and pktdef.h; Qt's windows platform plugin cannot build without them"
  local dir
  dir=$(dirname "$header")
  # Wine's headers use its macros for the ANSI/wide names, which MinGW's headers lack, and
  # lack the API calling-convention macro that Qt's tablet support takes from the original.
  cat > "$work/wintab/wintab.h" <<SHIM
#pragma once
#include <windows.h>
#ifndef WINELIB_NAME_AW
#  ifdef UNICODE
#    define WINELIB_NAME_AW(name) name##W
#  else
#    define WINELIB_NAME_AW(name) name##A
#  endif
#  define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;
#endif
#ifndef API
#  define API WINAPI
#endif
#include "$dir/wintab.h"
SHIM
  echo "#include \"$dir/pktdef.h\"" > "$work/wintab/pktdef.h"
}

# The quick steps first, so that a missing piece stops the run before the long build.
fetch_wintab
fetch_source
echo "$toolchain" > "$work/toolchain.cmake"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
log "configuring Qt $upstream for Windows in $work/build"
cmake -S "$work/src" -B "$work/build" -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_CXX_FLAGS="-I$work/wintab" \
  "${qt_options[@]}" >&2
log "building (about 30 minutes on two idle cores, over an hour on busy ones)"
nice cmake --build "$work/build" -j "$build_jobs" >&2
# Installed into the private folder under the final paths, then moved into place whole.
DESTDIR="$work/stage" cmake --install "$work/build" >&2
touch "$work/stage$prefix/.complete"
mv -T "$work/stage$prefix" "$prefix"
echo "$prefix"
