#!/usr/bin/env bash
# Builds Qt's base module (Core, Gui, Widgets, Test, Network with the Schannel TLS backend, Sql
# with the SQLite driver; the windows and offscreen platform plugins) for 64-bit Windows with
# MinGW-w64, from Debian's own qt6-base source of the same version as the host's Qt tools,
# which the cross-build uses as its moc, rcc and uic. The +dfsg source has no SQLite of its
# own: the driver links SQLite built from Debian's sqlite3 source of the host's version.
# The result is kept in the user's cache folder under a name made of what decides it: Qt's
# Debian version, the MinGW compiler's version and a hash of the build recipe (configure
# options, toolchain, source patch, SQLite's version and flags); see cache.sh.
#   bash scripts/windows/build-qt.sh           builds if needed, prints the install folder
#   bash scripts/windows/build-qt.sh --prefix  only prints the install folder
#   bash scripts/windows/build-qt.sh --cached  exits 0 when the build is in the cache
# Run it as the user who builds: only the apt steps (the MinGW compiler, a passing deb-src
# entry) run as root, through sudo where the user is not root.
set -euo pipefail
source "$(dirname "$0")/cache.sh"

qt_version=$(package_version qt6-base-dev-tools)
[ -n "$qt_version" ] || die "the host's Qt tools (qt6-base-dev-tools) are not installed"
upstream=${qt_version%%+*}

# The recipe: everything below that changes the built Qt, apart from the paths of this run.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_network=ON -DFEATURE_schannel=ON -DFEATURE_openssl=OFF -DFEATURE_gssapi=OFF
  -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON
  -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF
  -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF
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

# SQLite for the SQL driver: the amalgamation made from Debian's source on this machine, built
# into a static library that the driver's DLL takes in whole (with the column metadata that
# the driver asks for).
sqlite_version=$(package_version libsqlite3-0)
sqlite_cflags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA)

# cache_key: empty while the MinGW compiler is not installed.
cache_key() {
  local compiler runtime
  compiler=$(package_version g++-mingw-w64-x86-64-posix)
  runtime=$(package_version mingw-w64-x86-64-dev)
  [ -n "$compiler" ] && [ -n "$runtime" ] && [ -n "$sqlite_version" ] || return 0
  cache_name "$qt_version" mingw "$compiler" "$(recipe_hash "${qt_options[@]}" "$patch_file" "$patch_expr" \
    "$toolchain" "mingw-w64 $runtime" "sqlite3 $sqlite_version" "${sqlite_cflags[@]}")"
}
prefix_for() { echo "$cache_root/qt-$1"; }

cache_options "${1:-}" "the MinGW compiler (g++-mingw-w64-x86-64-posix) or SQLite (libsqlite3-0) is not installed"

install_packages "g++-mingw-w64-x86-64-posix" dpkg-dev ninja-build cmake perl gcc make tcl
key=$(cache_key)
[ -n "$key" ] || die "the MinGW compiler did not install"
begin_build "$(prefix_for "$key")"
prefix=$build_prefix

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

# The amalgamation is made with the host's compiler and tclsh, then built for Windows.
build_sqlite() {
  log "building SQLite $sqlite_version for Windows"
  mkdir -p "$work/sqlite-host" "$work/sqlite/include" "$work/sqlite/lib"
  (cd "$work/sqlite-host" && "$work/src-sqlite3/configure" --disable-tcl >&2 &&
    make -j "$build_jobs" sqlite3.c >&2) || die "could not make SQLite's amalgamation"
  cp "$work/sqlite-host/sqlite3.h" "$work/sqlite/include/"
  $cross-gcc-posix "${sqlite_cflags[@]}" -c "$work/sqlite-host/sqlite3.c" -o "$work/sqlite-host/sqlite3.o" >&2
  $cross-ar rcs "$work/sqlite/lib/libsqlite3.a" "$work/sqlite-host/sqlite3.o"
}

# The quick steps first, so that a missing piece stops the run before the long build.
fetch_wintab
fetch_sources "qt6-base=$qt_version" "sqlite3=$sqlite_version"
sed -i "$patch_expr" "$work/src-qt6-base/$patch_file"
build_sqlite

log "configuring Qt $upstream for Windows in $work/build"
cmake -S "$work/src-qt6-base" -B "$work/build" -G Ninja "${ccache_launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_CXX_FLAGS="-I$work/wintab" \
  -DSQLite3_INCLUDE_DIR="$work/sqlite/include" -DSQLite3_LIBRARY="$work/sqlite/lib/libsqlite3.a" \
  "${qt_options[@]}" >&2
log "building (about 30 minutes on two idle cores, over an hour on busy ones)"
nice cmake --build "$work/build" -j "$build_jobs" >&2
# Installed into the private folder under the final paths, then moved into place whole.
DESTDIR="$work/stage" cmake --install "$work/build" >&2
finish_build
