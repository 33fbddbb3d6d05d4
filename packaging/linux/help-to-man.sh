#!/usr/bin/env bash
# Writes the manual page of one program from its own --help, so that the two never part:
#   bash help-to-man.sh PROGRAM NAME SUMMARY VERSION DATE > NAME.1
#   bash help-to-man.sh PROGRAM NAME SUMMARY VERSION DATE NAME.1.gz   (compressed as Debian wants)
# PROGRAM is the built program, NAME its installed name, SUMMARY the line of the page's NAME
# section, VERSION the package's version and DATE the page's date (YYYY-MM-DD). The help is
# taken with a stand-in home folder and the program's folder, which the page writes as "~" and
# /usr/bin, where the package puts it. Sections: the description, SYNOPSIS from "Usage:",
# OPTIONS and FILES from the help's sections of those names.
set -euo pipefail
[ $# -eq 5 ] || [ $# -eq 6 ] || { echo "usage: help-to-man.sh PROGRAM NAME SUMMARY VERSION DATE [NAME.1.gz]" >&2; exit 2; }
program=$1 name=$2 summary=$3 version=$4 date=$5
output=${6:-}
home=/ventrova-manual-home
help=$(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
  QT_QPA_PLATFORM=offscreen "$program" --help)
folder=$(cd "$(dirname "$program")" && pwd)

page() {
awk -v name="$name" -v summary="$summary" -v version="$version" -v date="$date" \
    -v home="$home" -v folder="$folder/" '
  # Every occurrence of the text `from` in `text` replaced by `to`, taken as plain text.
  function replace(text, from, to,    at, out) {
    out = ""
    while ((at = index(text, from)) > 0) { out = out substr(text, 1, at - 1) to; text = substr(text, at + length(from)) }
    return out text
  }
  # Text as roff reads it: backslashes escaped, a leading dot or quote kept as text.
  function roff(text) {
    gsub(/\\/, "\\e", text)
    if (text ~ /^[.'\'']/) text = "\\&" text
    return text
  }
  # Option names with real minus signs, as manual pages write them.
  function dashes(text) { gsub(/-/, "\\-", text); return text }
  function add(line) { part[section] = part[section] line "\n" }
  function flush_option() {
    if (option != "") { add(".TP"); add(".B " dashes(roff(option))); add(roff(text)) }
    option = ""; text = ""
  }
  BEGIN { section = "DESCRIPTION" }
  { $0 = replace(replace($0, home, "~"), folder, "/usr/bin/") }
  /^Usage: / {
    line = substr($0, 8); sub(/^[^ ]+ */, "", line)
    synopsis = ".B " name (line == "" ? "" : "\n" roff(line))
    next
  }
  /^Options:$/ { flush_option(); section = "OPTIONS"; next }
  /^Files:$/ { flush_option(); section = "FILES"; next }
  /^$/ { flush_option(); gap[section] = 1; next }
  section == "OPTIONS" && /^  -/ {
    flush_option()
    line = substr($0, 3)
    if (match(line, /  +/)) { option = substr(line, 1, RSTART - 1); text = substr(line, RSTART + RLENGTH) }
    else option = line
    next
  }
  section == "OPTIONS" && option != "" && /^      / { sub(/^ +/, ""); text = text " " $0; next }
  section == "FILES" && match($0, /: [~\/]/) {
    what = substr($0, 1, RSTART - 1); sub(/^ +/, "", what)
    add(".TP"); add(".I " roff(substr($0, RSTART + 2))); add(roff(what))
    next
  }
  # An indented line of the description is a command line of its own, as typed.
  section == "DESCRIPTION" && /^  [^ ]/ && part[section] != "" {
    sub(/^ +/, ""); add(".br"); add(dashes(roff($0))); gap[section] = 0
    next
  }
  {
    flush_option()
    sub(/^ +/, "")
    if (section != "DESCRIPTION" || (gap[section] && part[section] != "")) add(".PP")
    gap[section] = 0
    add(roff($0))
  }
  END {
    flush_option()
    print ".TH " toupper(name) " 1 \"" date "\" \"ventrova " version "\" \"User Commands\""
    print ".SH NAME"
    print name " \\- " roff(summary)
    if (synopsis != "") { print ".SH SYNOPSIS"; print synopsis }
    for (i = 1; i <= 3; i++) {
      title = i == 1 ? "DESCRIPTION" : i == 2 ? "OPTIONS" : "FILES"
      if (part[title] != "") { print ".SH " title; printf "%s", part[title] }
    }
  }
' <<<"$help"
}

if [ -z "$output" ]; then
  page
else
  page | gzip -9n > "$output.part"
  mv "$output.part" "$output"
fi
