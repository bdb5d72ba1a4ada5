#!/usr/bin/env bash
# Installs the Debian packages Dorvalen needs to build, test and run.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  cmake g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc
  tdsodbc unixodbc-dev libsqlite3-dev sqlite3
  xvfb xauth
  qt6-l10n-tools help2man file dpkg-dev desktop-file-utils binutils-mingw-w64-x86-64
  python3 sqlfluff g++-mingw-w64-x86-64-posix
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
