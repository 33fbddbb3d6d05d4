#!/usr/bin/env bash
# Cross-builds ventdesk.exe, ventflash.exe and the test programs that run on Windows with
# MinGW-w64 into build/windows, and writes dist/ventrova-windows-x64.zip. Installs what it
# needs with apt-get (as root, or through sudo: run it as the user who builds) and builds Qt
# for Windows once per machine and user (about 30 minutes of two idle cores), then libgit2 and
# QtKeychain for the fleet (a few minutes); both are kept in the user's cache folder, see
# windows/build-qt.sh and windows/build-fleet-libs.sh.
#   bash scripts/windows-build.sh            Qt and the fleet's libraries if not yet cached,
#                                            then the programs and the zip
#   bash scripts/windows-build.sh --project  the programs and the zip only: both must be cached
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
project_only=0
case "${1:-}" in
  --project) project_only=1 ;;
  "") ;;
  *) echo "windows-build.sh: unknown option $1" >&2; exit 2 ;;
esac

started=$(date +%s)
mark=$started
timings=()
took() {
  local now
  now=$(date +%s)
  timings+=("$(printf '%-10s %5d s' "$1" $((now - mark)))")
  mark=$now
}

# The Linux build's packages bring the host's Qt tools and Qt SVG (the build runs svg2png on
# this machine); MinGW-w64 and zip come on top.
bash scripts/install-deps.sh
bash scripts/install-deps.sh --only g++-mingw-w64-x86-64-posix ninja-build zip
took packages

if [ "$project_only" -eq 1 ]; then
  for part in build-qt build-fleet-libs; do
    if ! bash "scripts/windows/$part.sh" --cached; then
      echo "windows-build.sh: $part.sh's build is not in the cache; run without --project first" >&2
      exit 1
    fi
  done
  qt=$(bash scripts/windows/build-qt.sh --prefix)
  took qt
  libs=$(bash scripts/windows/build-fleet-libs.sh --prefix)
else
  qt=$(bash scripts/windows/build-qt.sh | tail -n 1)
  took qt
  libs=$(bash scripts/windows/build-fleet-libs.sh | tail -n 1)
fi
took libraries

# A build folder configured against another Qt keeps that Qt's folders in its cache, and a
# newer recipe's Qt would not be taken: such a folder starts afresh.
if [ -f build/windows/CMakeCache.txt ] \
   && ! grep -qxF "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" build/windows/CMakeCache.txt; then
  rm -rf build/windows
fi
launcher=()
# The zip ships the fleet: said here, so that a build folder made before it had the fleet off
# does not keep that choice in its cache.
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/windows -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DVENTROVA_WINDOWS_QT="$qt" \
  -DVENTROVA_WINDOWS_LIBS="$libs" \
  -DCMAKE_BUILD_TYPE=Release \
  -DVENTROVA_FLEET=ON \
  -DBUILD_TESTING=ON >/dev/null
# The programs and every test program that the Windows build has (the rest need Linux).
cmake --build build/windows -j "$build_jobs" --target ventdesk ventflash test_programs
took build

bash scripts/windows/make-zip.sh build/windows "$qt" "$libs" dist/ventrova-windows-x64.zip
took zip

printf '%s\n' "${timings[@]}"
echo "total      $(printf '%5d' $(($(date +%s) - started))) s"
