#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the tools: the
# packages listed in scripts/packages.txt, and with --fuzz those of scripts/packages-fuzz.txt
# as well. With --list, only prints their names. With --only, installs the packages named
# after it instead (the Windows scripts' own).
#   bash scripts/install-deps.sh [--fuzz] [--list] | --only PACKAGE...
set -euo pipefail
cd "$(dirname "$0")"
lists=(packages.txt)
list_only=0
packages=()
if [ "${1:-}" = "--only" ]; then
  shift
  packages=("$@")
else
  for arg in "$@"; do
    case "$arg" in
      --fuzz) lists+=(packages-fuzz.txt) ;;
      --list) list_only=1 ;;
      *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
    esac
  done
  mapfile -t packages < <(sed 's/#.*//' "${lists[@]}" | tr -s ' \t' '\n' | grep .)
fi
if [ "$list_only" -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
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
