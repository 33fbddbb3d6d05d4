#!/usr/bin/env bash
# Makes the Debian package dist/ventrova_<version>_amd64.deb with CPack from a release build
# (build/package): ventdesk, ventflash, ventsim and bootsim, the menu entries and icons of the
# two programs, the README. Installs the build's packages first (scripts/install-deps.sh) and
# dpkg-dev, whose dpkg-shlibdeps finds the package's dependencies.
#   bash scripts/package.sh
# Install it with: sudo apt install ./dist/ventrova_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/install-deps.sh
bash scripts/install-deps.sh --only dpkg-dev file
# The version grows with every commit, so that apt takes a newer package as an upgrade.
version="1.0.$(git rev-list --count HEAD 2>/dev/null || echo 0)"
# CPack installs what the four targets built, without building the rest (benchmarks, svg2png).
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DVENTROVA_PACKAGE_VERSION="$version" >/dev/null
cmake --build build/package -j "$build_jobs" --target ventdesk ventflash ventsim bootsim
rm -f dist/ventrova_*.deb
(cd build/package && cpack -G DEB >/dev/null)
ls dist/ventrova_*.deb
