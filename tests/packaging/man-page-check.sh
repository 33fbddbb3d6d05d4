#!/usr/bin/env bash
# The manual page that the package makes of a program's --help: every option of the help has
# its entry, every file its line, the page names no folder of the build machine, and groff
# reads it without a warning.
#   bash man-page-check.sh HELP_TO_MAN GROFF PROGRAM NAME
set -euo pipefail
help_to_man=$1 groff=$2 program=$3 name=$4
fail() { echo "man page of $name: $*" >&2; exit 1; }

page=$(bash "$help_to_man" "$program" "$name" "test summary" 0 1970-01-01)
help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$program" --help)

grep -qx "$name \\\\- test summary" <<<"$page" || fail "no NAME line"
for section in SYNOPSIS DESCRIPTION OPTIONS; do
  grep -qx ".SH $section" <<<"$page" || fail "no $section section"
done
# Each option as the help writes it ("-p, --port <n>"), with roff's minus signs.
while IFS= read -r option; do
  entry=".B ${option//-/\\-}"
  grep -qxF -- "$entry" <<<"$page" || fail "no entry '$entry' for the help's option '$option'"
done < <(sed -n 's/^  \(-[^ ]*\( [^ ]\+\)*\)  .*/\1/p; s/^  \(-[^ ]*\( [^ ]\+\)*\)$/\1/p' <<<"$help")
folder=$(cd "$(dirname "$program")" && pwd)
# Each file the help names, in the page as installed: the home folder as "~", the program's
# folder as /usr/bin.
while IFS= read -r file; do
  file=${file//$folder\//\/usr\/bin\/}
  grep -qF -- ".I ${file//$HOME\//\~\/}" <<<"$page" || fail "no line for the file $file"
done < <(sed -n '/^Files:$/,$s/^  .*: \([~/].*\)/\1/p' <<<"$help")
! grep -qF -e "$folder" -e "$HOME/" -e ventrova-manual-home <<<"$page" || fail "it names a folder of this machine"
warnings=$("$groff" -man -ww -z -Tutf8 2>&1 <<<"$page" || true)
[ -z "$warnings" ] || fail "groff: $warnings"
echo "man page of $name: $(grep -c '^\.TP' <<<"$page") entries, groff reads it without a warning"
