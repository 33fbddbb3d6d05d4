#!/usr/bin/env bash
# Builds what the fleet history needs on Windows, beside Qt: libgit2 (HTTPS through WinHTTP,
# with the system's certificate store; no OpenSSL, no SSH) and QtKeychain (Qt 6, the Windows
# Credential Manager), each from Debian's own source of the host's version, with what libgit2
# takes in statically: http-parser and PCRE2 from Debian's sources, zlib from Debian's
# libz-mingw-w64-dev. QtKeychain links the Qt for Windows of build-qt.sh, which must be cached.
# Kept in the user's cache folder (see cache.sh) under a name made of libgit2's and QtKeychain's
# versions and a hash of the recipe: the other sources' versions, the options, the toolchain,
# the MinGW packages' versions and the Qt build it links.
#   bash scripts/windows/build-fleet-libs.sh           builds if needed, prints the install folder
#   bash scripts/windows/build-fleet-libs.sh --prefix  only prints the install folder
#   bash scripts/windows/build-fleet-libs.sh --cached  exits 0 when the build is in the cache
set -euo pipefail
here=$(dirname "$0")
source "$here/cache.sh"

libgit2_version=$(package_version libgit2-dev)
qtkeychain_version=$(package_version qtkeychain-qt6-dev)
http_parser_version=$(package_version libhttp-parser2.9)
pcre2_version=$(package_version libpcre2-8-0)

# The recipe: everything below that changes the built libraries, apart from the paths of this run.
pcre2_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON
  -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF)
http_parser_cflags=(-O2 -DHTTP_PARSER_STRICT=0)
# PCRE2_STATIC: libgit2 links PCRE2's static library, whose header otherwise imports from a DLL.
libgit2_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_CLI=OFF
  -DBUILD_EXAMPLES=OFF -DUSE_HTTPS=WinHTTP -DUSE_SSH=OFF -DUSE_GSSAPI=OFF -DUSE_NTLMCLIENT=OFF
  -DREGEX_BACKEND=pcre2 -DUSE_HTTP_PARSER=system -DUSE_BUNDLED_ZLIB=OFF -DCMAKE_C_FLAGS=-DPCRE2_STATIC)
# The +ds source drops libgit2's private copy of winhttp.h and its import library, which old
# MinGW lacked; MinGW-w64 has both now, so the build takes them as it does elsewhere.
libgit2_patch_file=cmake/SelectWinHTTP.cmake
libgit2_patch_expr='s/^\tif(MINGW)$/\tif(MINGW AND EXISTS "${PROJECT_SOURCE_DIR}\/deps\/winhttp")/'
# The DLL holds http-parser, PCRE2 and zlib itself: whoever links it needs none of them.
libgit2_pc_expr='/^Requires.private:/d; /^Libs.private:/d'
qtkeychain_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_WITH_QT6=ON -DBUILD_SHARED_LIBS=ON
  -DBUILD_TRANSLATIONS=OFF -DBUILD_TEST_APPLICATION=OFF -DUSE_CREDENTIAL_STORE=ON)

# cache_key: empty while a package it names is not installed.
cache_key() {
  local compiler runtime zlib qt
  compiler=$(package_version g++-mingw-w64-x86-64-posix)
  runtime=$(package_version mingw-w64-x86-64-dev)
  zlib=$(package_version libz-mingw-w64-dev)
  qt=$(bash "$here/build-qt.sh" --prefix 2>/dev/null) || return 0
  local v
  for v in "$libgit2_version" "$qtkeychain_version" "$http_parser_version" "$pcre2_version" \
           "$compiler" "$runtime" "$zlib"; do
    [ -n "$v" ] || return 0
  done
  cache_name libgit2 "$libgit2_version" qtkeychain "$qtkeychain_version" "$(recipe_hash \
    "http-parser $http_parser_version" "${http_parser_cflags[@]}" "pcre2 $pcre2_version" "${pcre2_options[@]}" \
    "${libgit2_options[@]}" "$libgit2_patch_file" "$libgit2_patch_expr" "$libgit2_pc_expr" "${qtkeychain_options[@]}" "$toolchain" "mingw $compiler $runtime" \
    "zlib $zlib" "$(basename "$qt")")"
}
prefix_for() { echo "$cache_root/fleet-$1"; }

cache_options "${1:-}" "a package that names the build is not installed (MinGW, libz-mingw-w64-dev, libgit2-dev, qtkeychain-qt6-dev)"

install_packages "g++-mingw-w64-x86-64-posix" libz-mingw-w64-dev dpkg-dev ninja-build cmake pkg-config
key=$(cache_key)
[ -n "$key" ] || die "a package that names the build is not installed (libgit2-dev, qtkeychain-qt6-dev: the Linux build's)"
bash "$here/build-qt.sh" --cached || die "Qt for Windows is not in the cache; scripts/windows/build-qt.sh builds it"
qt=$(bash "$here/build-qt.sh" --prefix)
begin_build "$(prefix_for "$key")"
prefix=$build_prefix
deps="$work/deps"

fetch_sources "http-parser=$http_parser_version" "pcre2=$pcre2_version" "libgit2=$libgit2_version" \
  "qtkeychain=$qtkeychain_version"
sed -i "$libgit2_patch_expr" "$work/src-libgit2/$libgit2_patch_file"
grep -q 'deps/winhttp")$' "$work/src-libgit2/$libgit2_patch_file" ||
  die "libgit2's $libgit2_patch_file no longer has the line that the build patches"

# cmake_build NAME TOOLCHAIN ARGS...: configures and builds a CMake project for Windows.
cmake_build() {
  local name=$1 toolchain_file=$2
  shift 2
  log "building $name for Windows"
  cmake -S "$work/src-$name" -B "$work/build-$name" -G Ninja "${ccache_launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" "$@" >&2
  nice cmake --build "$work/build-$name" -j "$build_jobs" >&2
}

log "building http-parser for Windows"
mkdir -p "$deps/include" "$deps/lib"
$cross-gcc-posix "${http_parser_cflags[@]}" -c "$work/src-http-parser/http_parser.c" -o "$work/http_parser.o" >&2
$cross-ar rcs "$deps/lib/libhttp_parser.a" "$work/http_parser.o"
cp "$work/src-http-parser/http_parser.h" "$deps/include/"

cmake_build pcre2 "$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$deps" "${pcre2_options[@]}"
cmake --install "$work/build-pcre2" >&2

# Installed into the private folder under the final paths, then moved into place whole.
cmake_build libgit2 "$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "${libgit2_options[@]}" \
  -DZLIB_INCLUDE_DIR="/usr/$cross/include" -DZLIB_LIBRARY="/usr/$cross/lib/libz.a" \
  -DPCRE2_INCLUDE_DIR="$deps/include" -DPCRE2_LIBRARY="$deps/lib/libpcre2-8.a" \
  -DHTTP_PARSER_INCLUDE_DIR="$deps/include" -DHTTP_PARSER_LIBRARY="$deps/lib/libhttp_parser.a"
DESTDIR="$work/stage" cmake --install "$work/build-libgit2" >&2
sed -i "$libgit2_pc_expr" "$work/stage$prefix/lib/pkgconfig/libgit2.pc"

# Qt for Windows is one more root in which the cross-build looks for packages.
{ cat "$work/toolchain.cmake"; echo "list(APPEND CMAKE_FIND_ROOT_PATH \"$qt\")"; } > "$work/toolchain-qt.cmake"
cmake_build qtkeychain "$work/toolchain-qt.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "${qtkeychain_options[@]}" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
DESTDIR="$work/stage" cmake --install "$work/build-qtkeychain" >&2
finish_build
