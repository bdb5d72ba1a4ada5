#!/usr/bin/env bash
# Compiles a program's Windows resource file and reads it back: the icon is in it, and the
# version block holds the project's version in both its numeric and its text form.
# Usage: check-rc.sh WINDRES RC_FILE VERSION
set -euo pipefail
windres=$1 rc=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$windres" -i "$rc" -O res -o "$scratch/out.res"
"$windres" -i "$scratch/out.res" -O rc -o "$scratch/back.rc"
back=$(cat "$scratch/back.rc")

failures=0
expect() { # pattern what
  grep -Eq "$1" <<<"$back" || { echo "FAIL: the resource lacks $2" >&2; failures=$((failures + 1)); }
}
expect "RT_GROUP_ICON" "the icon"
expect "FILEVERSION ${version//./, }, 0" "the numeric file version"
expect "VALUE \"FileVersion\", \"$version\"" "the file version text"
expect "VALUE \"ProductVersion\", \"$version\"" "the product version text"
expect 'VALUE "OriginalFilename", "dorvalen-ctl.exe"' "the file name"
[[ $failures -eq 0 ]] || exit 1
echo "resource: icon and version $version"
