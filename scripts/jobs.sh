# shellcheck shell=bash
# Sourced by the scripts: how many jobs a build (and ctest) runs at once. VENTROVA_JOBS sets
# it; otherwise every core that this process may use (nproc).
build_jobs="${VENTROVA_JOBS:-$(nproc)}"
if ! [[ "$build_jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "VENTROVA_JOBS must be a whole number of 1 or more, not '$build_jobs'" >&2
  exit 2
fi
