#!/usr/bin/env bash
# Makes the Debian package dist/ventrova_<version>_amd64.deb with CPack from a release build
# (build/package): ventdesk, ventflash, ventsim and bootsim with a manual page each (made from
# their --help), the menu entries and icons (SVG, and PNG from 16 to 256 pixels) of the two
# programs, the README, the copyright file and the changelog. Built with Debian's hardening
# flags (dpkg-buildflags, all features). Installs the build's packages first
# (scripts/install-deps.sh) and dpkg-dev, whose dpkg-shlibdeps finds the package's dependencies.
#   bash scripts/package.sh
# Install it with: sudo apt install ./dist/ventrova_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/install-deps.sh
bash scripts/install-deps.sh --only dpkg-dev file
# The version grows with every commit, so that apt takes a newer package as an upgrade.
version="1.0.$(git rev-list --count HEAD 2>/dev/null || echo 0)"
# The changelog's entry and the manual pages carry the commit's date, so that a package built
# twice from one commit is the same.
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
# Debian's hardening flags, every feature (bind-now included); CMake takes no CPPFLAGS of its
# own, so they go with the compiler's.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CPack installs what the targets built, without building the rest (benchmarks, tests).
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DVENTROVA_PACKAGE_VERSION="$version" \
  -DVENTROVA_PACKAGE_COMMIT="$commit" -DVENTROVA_PACKAGE_DATE="$(LC_ALL=C date -u -R -d "@$stamp")" \
  -DVENTROVA_PACKAGE_DAY="$(date -u +%F -d "@$stamp")" >/dev/null
cmake --build build/package -j "$build_jobs" --target ventdesk ventflash ventsim bootsim package_files
rm -f dist/ventrova_*.deb
(cd build/package && cpack -G DEB >/dev/null)
ls dist/ventrova_*.deb
