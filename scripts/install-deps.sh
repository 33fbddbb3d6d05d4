#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the tools.
set -euo pipefail
packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth          # a real X display for screenshots and the run script on headless machines
  binutils            # objcopy: reference HEX decoder in the uploader's tests
  stm32flash          # reference boot loader flasher, peer of the boot loader simulator
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
