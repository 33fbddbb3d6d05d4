#!/usr/bin/env bash
# Puts ventdesk.exe and ventflash.exe with everything they load at run time into one folder,
# strips it all and zips it: the Qt DLLs and plugins, the fleet's libgit2 and QtKeychain DLLs,
# the MinGW runtime DLLs, found by following the programs' and plugins' imports (what is found
# in none of them is Windows' own), and the start text.
#   bash scripts/windows/make-zip.sh BUILD_DIR QT_PREFIX LIBS_PREFIX ZIP
set -euo pipefail
build=$(realpath "$1")
qt=$(realpath "$2")
libs=$(realpath "$3")
zip_path=$(realpath -m "$4")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
cross=x86_64-w64-mingw32
gcc_dir=$(dirname "$($cross-g++-posix -print-libgcc-file-name)")
search=("$qt/bin" "$libs/bin" "$gcc_dir" "/usr/$cross/lib")

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir="$stage/ventrova-windows-x64"
mkdir -p "$dir/platforms" "$dir/sqldrivers" "$dir/tls"
cp "$build/ventdesk/ventdesk.exe" "$build/ventflash/ventflash.exe" "$dir/"
cp "$qt/plugins/platforms/qwindows.dll" "$dir/platforms/"
# The fleet's index is SQLite through Qt SQL; HTTPS certificates go through Windows' Schannel.
# Qt loads both as plugins, which no import names.
cp "$qt/plugins/sqldrivers/qsqlite.dll" "$dir/sqldrivers/"
cp "$qt/plugins/tls/qschannelbackend.dll" "$dir/tls/"
# The native look of buttons and boxes comes from the style plugin.
if [ -d "$qt/plugins/styles" ]; then
  mkdir -p "$dir/styles"
  cp "$qt/plugins/styles/"*.dll "$dir/styles/"
fi

find_dll() {
  local d
  for d in "${search[@]}"; do
    find "$d" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null
  done | head -n 1
}

# Follow the imports until no new DLL turns up.
pending=("$dir"/*.exe "$dir"/*/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  next=()
  while read -r name; do
    [ -e "$dir/$name" ] && continue
    found=$(find_dll "$name")
    [ -n "$found" ] || continue
    cp "$found" "$dir/$name"
    next+=("$dir/$name")
  done < <($cross-objdump -p "${pending[@]}" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
  pending=("${next[@]+"${next[@]}"}")
done

find "$dir" \( -name '*.exe' -o -name '*.dll' \) -exec $cross-strip --strip-unneeded {} +
sed 's/$/\r/' "$here/README-Windows.txt" > "$dir/README-Windows.txt"
mkdir -p "$(dirname "$zip_path")"
rm -f "$zip_path"
(cd "$stage" && zip -qr9 "$zip_path" ventrova-windows-x64)
echo "$zip_path: $(du -k "$zip_path" | cut -f1) KiB, $(find "$dir" -type f | wc -l) files"
