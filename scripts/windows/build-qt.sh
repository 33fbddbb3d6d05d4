#!/usr/bin/env bash
# Builds Qt's base module (Core, Gui, Widgets, Test; the windows and offscreen platform
# plugins) for 64-bit Windows with MinGW-w64, from Debian's own qt6-base source of the same
# version as the host's Qt tools, which the cross-build uses as its moc, rcc and uic.
# The result is kept in the user's cache folder under a name made of the Qt version and this
# file's hash, so it is built once per machine and again only when this file changes.
#   bash scripts/windows/build-qt.sh           builds if needed, prints the install folder
#   bash scripts/windows/build-qt.sh --prefix  only prints the install folder
#   bash scripts/windows/build-qt.sh --cached  exits 0 when the build is in the cache
# Uses apt-get (as root, or through sudo) for the MinGW compiler and a passing deb-src entry.
set -euo pipefail

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
if [ -z "$qt_version" ]; then
  echo "build-qt.sh: the host's Qt tools (qt6-base-dev-tools) are not installed" >&2
  exit 1
fi
upstream=${qt_version%%+*}
key="$upstream-$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/ventrova/qt-$key-mingw64"
prefix="$cache/install"
done_mark="$prefix/.complete"

case "${1:-}" in
  --prefix) echo "$prefix"; exit 0 ;;
  --cached) [ -f "$done_mark" ]; exit $? ;;
  "") ;;
  *) echo "build-qt.sh: unknown option $1" >&2; exit 2 ;;
esac
if [ -f "$done_mark" ]; then
  echo "$prefix"
  exit 0
fi

cross=x86_64-w64-mingw32
work="$cache/work"
mkdir -p "$work"
log() { echo "build-qt.sh: $*" >&2; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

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

# deb-src stanzas with the URIs, suites and components of the Debian deb entries already set.
source_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /debian\.org/ {
           gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb[[:space:]].*debian\.org' "$f" | sed 's/^deb[[:space:]]/deb-src /' || true
  done
}

fetch_source() {
  [ -f "$work/src/.unpacked" ] && return 0
  local list=/etc/apt/sources.list.d/ventrova-qt-source.sources
  local list1=/etc/apt/sources.list.d/ventrova-qt-source.list
  source_entries > "$work/entries"
  trap '$sudo rm -f "$list" "$list1"' EXIT
  grep -v '^deb-src ' "$work/entries" | $sudo tee "$list" >/dev/null || true
  if grep -q '^deb-src ' "$work/entries"; then
    grep '^deb-src ' "$work/entries" | $sudo tee "$list1" >/dev/null
  fi
  log "fetching the qt6-base $qt_version source"
  $sudo apt-get update -qq
  rm -rf "$work/dl" "$work/src"
  mkdir -p "$work/dl"
  (cd "$work/dl" && apt-get source -qq --download-only "qt6-base=$qt_version" >&2)
  $sudo rm -f "$list" "$list1"
  trap - EXIT
  $sudo apt-get update -qq || true
  (cd "$work/dl" && dpkg-source -x ./*.dsc "$work/src" >&2)
  touch "$work/src/.unpacked"
}

# The +dfsg tarball lacks the Wintab headers that the windows platform plugin includes; Wine's
# own are a free implementation of the same interface. They come unpacked, not installed.
fetch_wintab() {
  [ -f "$work/wintab/wintab.h" ] && return 0
  rm -rf "$work/wine" "$work/wintab"
  mkdir -p "$work/wine" "$work/wintab"
  (cd "$work/wine" && apt-get download -qq libwine-dev >&2 && dpkg-deb -x ./libwine-dev_*.deb root)
  local dir
  dir=$(dirname "$(find "$work/wine/root" -name wintab.h -path '*windows*' | head -n 1)")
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

# Qt 6.4.2 keeps dynamic OpenGL on when OpenGL is off, and the windows platform plugin then
# refers to an OpenGL class that is not built: guard that reference.
patch_source() {
  [ -f "$work/src/.patched" ] && return 0
  sed -i '/^static inline bool isSoftwareGl/,/^}/ s/QT_CONFIG(dynamicgl)/QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$work/src/src/plugins/platforms/windows/qwindowswindow.cpp"
  touch "$work/src/.patched"
}

write_toolchain() {
  cat > "$work/toolchain.cmake" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cross-gcc-posix)
set(CMAKE_CXX_COMPILER $cross-g++-posix)
set(CMAKE_RC_COMPILER $cross-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$cross)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
}

install_packages "g++-mingw-w64-x86-64-posix" dpkg-dev ninja-build cmake perl
fetch_source
patch_source
fetch_wintab
write_toolchain

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
log "configuring Qt $upstream for Windows in $work/build"
cmake -S "$work/src" -B "$work/build" -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_CXX_FLAGS="-I$work/wintab" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_opengl=OFF -DFEATURE_jpeg=OFF -DFEATURE_ico=OFF \
  -DFEATURE_direct2d=ON \
  -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF >&2
log "building (about 30 minutes on two idle cores)"
nice cmake --build "$work/build" -j2 >&2
cmake --install "$work/build" >&2
touch "$done_mark"
rm -rf "$work"
echo "$prefix"
