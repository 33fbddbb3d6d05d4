#!/usr/bin/env bash
# Fails when a configured build uses a Debian package that a fresh machine would not get
# from scripts/packages.txt: one that is neither listed, nor brought in by the Depends and
# Pre-Depends of the listed packages (Recommends are not installed), nor in a minimal
# Debian root. A machine that already has everything fails it as well.
# What the build uses comes from the build itself (scripts/used-files.cmake); each file is
# mapped to its package with dpkg -S.
#   bash scripts/check-install-list.sh build/test
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: check-install-list.sh BUILD_DIR}
[ -f "$build/CMakeCache.txt" ] || { echo "check-install-list: configure $build first" >&2; exit 1; }

# CMake writes its file API reply at configuration when the query is there: ask for it and,
# the first time, configure once more to get it.
query="$build/.cmake/api/v1/query"
if [ ! -f "$query/codemodel-v2" ] || ! ls "$build"/.cmake/api/v1/reply/index-*.json >/dev/null 2>&1; then
  mkdir -p "$query"
  touch "$query/codemodel-v2" "$query/cache-v2" "$query/cmakeFiles-v1" "$query/toolchains-v1"
  cmake "$build" >/dev/null
fi
# used-files.cmake prints with message(), that is on stderr.
listing=$(cmake -D BUILD="$build" -P scripts/used-files.cmake 2>&1) || { echo "$listing" >&2; exit 1; }
mapfile -t used <<<"$listing"

# Prints "packages<TAB>file" for each file: the package(s) that own it, comma-separated, or
# "-". A link that no package owns is followed one step at a time (/usr/bin/c++ ->
# /etc/alternatives/c++ -> /usr/bin/g++), so that the package of the link itself counts
# (libGLX.so is libglx-dev's, the library behind it libglx0's). dpkg knows some files
# by their path before /usr was merged (/bin/sh), so that is tried as well.
owners() {
  declare -A owner=() at=()
  local file line path next pending=("$@")
  for file in "$@"; do at[$file]=$file; done
  for _ in 1 2 3 4 5 6 7 8; do
    [ ${#pending[@]} -gt 0 ] || break
    local asked=()
    for file in "${pending[@]}"; do
      asked+=("${at[$file]}")
      if [[ ${at[$file]} == /usr/* ]]; then asked+=("${at[$file]#/usr}"); fi
    done
    while IFS= read -r line; do
      [[ $line == diversion* ]] && continue
      path="/${line#*: /}"
      line="${line%%: /*}"
      local names=() name
      IFS=, read -ra names <<<"${line//, /,}"
      owner[$path]=""
      for name in "${names[@]}"; do owner[$path]+="${owner[$path]:+,}${name%%:*}"; done  # no :amd64
    done < <(dpkg-query -S "${asked[@]}" 2>/dev/null || true)
    local still=()
    for file in "${pending[@]}"; do
      path=${at[$file]}
      if [ -n "${owner[$path]:-}" ] || [ -n "${owner[${path#/usr}]:-}" ]; then
        printf '%s\t%s\n' "${owner[$path]:-${owner[${path#/usr}]}}" "$file"
      elif next=$(readlink "$path"); then
        [[ $next == /* ]] || next="$(dirname "$path")/$next"
        at[$file]=$(realpath -s "$next")
        still+=("$file")
      else
        printf -- '-\t%s\n' "$file"
      fi
    done
    pending=("${still[@]}")
  done
  for file in "${pending[@]}"; do printf -- '-\t%s\n' "$file"; done
}

# Every installed package that a fresh minimal root with the list gets: the base (packages
# of priority required, the essential ones and apt, as debootstrap installs) and the listed
# packages, closed over Depends and Pre-Depends. Of alternatives, only the first counts, as
# apt picks it on a machine that has none of them; a virtual package counts only when a
# single package in the archive provides it (apt-cache knows the archive, or without package
# lists at least the installed packages).
brought_in() {
  local status listed virtuals
  status=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Priority}\t${Essential}\t${Provides}\t${Pre-Depends}, ${Depends}\n' | grep '^ii')
  listed=$(bash scripts/install-deps.sh $list_options | tr '\n' ' ')
  mapfile -t virtuals < <(cut -f5 <<<"$status" | tr ',' '\n' | sed -E 's/^ +//; s/[ (:].*//' | grep . | sort | uniq -u)
  # "virtual<TAB>number of packages that provide it"
  { apt-cache showpkg "${virtuals[@]}" 2>/dev/null || true; } | awk '
    /^Package: / { p = $2; listing = 0; next }
    /^Reverse Provides:/ { listing = 1; n[p] += 0; next }
    listing && NF && !((p SUBSEP $1) in seen) { seen[p SUBSEP $1]; n[p]++ }
    END { for (p in n) print p "\t" n[p] }' >"$tmp/providers"
  awk -F'\t' -v listed="$listed apt" '
    function name(item) { sub(/^ +/, "", item); sub(/[ (:].*/, "", item); return item }
    function add(p) { if (!(p in closed)) { closed[p]; queue[++tail] = p } }
    FILENAME == ARGV[1] { in_archive[$1] = $2; next }
    {
      installed[$2]; depends[$2] = $6
      if ($3 == "required" || $4 == "yes") add($2)
      n = split($5, provided, ",")
      for (i = 1; i <= n; i++) { v = name(provided[i]); if (v != "") { provider[v] = $2; providers[v]++ } }
    }
    END {
      n = split(listed, start, " ")
      for (i = 1; i <= n; i++) add(start[i])
      for (head = 1; head <= tail; head++) {
        m = split(depends[queue[head]], clauses, ",")
        for (i = 1; i <= m; i++) {
          split(clauses[i], alternatives, "|")
          d = name(alternatives[1])
          if (d in installed) add(d)
          else if (providers[d] == 1 && in_archive[d] == 1) add(provider[d])
        }
      }
      for (p in closed) print p
    }' "$tmp/providers" - <<<"$status"
}

# The fuzz build may use what the fuzz step installs on top.
list_options=--list
grep -q '^VENTROVA_FUZZ:BOOL=ON' "$build/CMakeCache.txt" && list_options="--list --fuzz"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mapfile -t closure < <(brought_in)
declare -A in_closure=()
for p in "${closure[@]}"; do in_closure[$p]=1; done

# The generator is the choice of whoever configured the build (the scripts use the presets'
# Make; cmake -G Ninja takes ninja): the package of its program counts as brought in.
make_program=$(sed -n 's/^CMAKE_MAKE_PROGRAM:[A-Z]*=//p' "$build/CMakeCache.txt")
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
generator_packages=()
if [ -n "$make_program" ]; then
  while IFS=$'\t' read -r packages _; do
    [ "$packages" = "-" ] && continue
    IFS=, read -ra candidates <<<"$packages"
    for p in "${candidates[@]}"; do in_closure[$p]=1; generator_packages+=("$p"); done
  done < <(owners "$make_program")
fi

missing=()
while IFS=$'\t' read -r packages file; do
  ok=0
  IFS=, read -ra candidates <<<"$packages"
  for p in "${candidates[@]}"; do [ -n "${in_closure[$p]:-}" ] && ok=1; done
  [ $ok -eq 1 ] && continue
  if [ "$packages" = "-" ]; then
    missing+=("$(printf '  %-28s %s' "(no Debian package)" "$file")")
  else
    missing+=("$(printf '  %-28s %s' "$packages" "$file")")
  fi
done < <(owners "${used[@]}")

if [ ${#missing[@]} -gt 0 ]; then
  {
    echo "check-install-list: the build in $build uses packages that scripts/packages.txt does not bring in;"
    echo "a fresh Debian 12 machine would lack them (package, then the file the build uses):"
    printf '%s\n' "${missing[@]}" | sort -u -k1,1
    echo "Add each package to scripts/packages.txt (Recommends are not installed)."
  } >&2
  exit 1
fi
echo "check-install-list: the ${#used[@]} files the build uses come from packages that scripts/packages.txt brings in" \
  "(the generator $generator${generator_packages[0]:+ from ${generator_packages[*]}}, as configured)."
