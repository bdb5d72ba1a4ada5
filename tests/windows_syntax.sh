#!/usr/bin/env bash
# Compiles every source of the program (not the tests) for Windows, syntax only, with
# MinGW against the Qt headers, so that code behind Q_OS_WIN cannot rot unseen on Linux.
#     windows_syntax.sh SOURCE_DIR
set -euo pipefail
root=$1
cxx=x86_64-w64-mingw32-g++-posix
qt=/usr/include/x86_64-linux-gnu/qt6
command -v "$cxx" >/dev/null || { echo "$cxx is missing (scripts/deps.sh installs it)"; exit 1; }

flags=(-std=c++20 -fsyntax-only -DUNICODE -D_UNICODE -DWIN32 -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB
       -DQT_SQL_LIB -DQT_NETWORK_LIB -I"$root" -I"$qt")
for module in QtCore QtGui QtWidgets QtSql QtNetwork; do
  flags+=(-I"$qt/$module")
done

cd "$root"
mapfile -t sources < <(find base db link widgets app admin controllers tools sim -name '*.cpp' | sort)
echo "${#sources[@]} sources"
export cxx
printf '%s\0' "${sources[@]}" |
  xargs -0 -P 2 -n 4 sh -c '"$cxx" "$@" 2>&1 || exit 255' _ "${flags[@]}" > /tmp/windows-syntax.$$.log || {
    cat /tmp/windows-syntax.$$.log; rm -f /tmp/windows-syntax.$$.log; exit 1; }
rm -f /tmp/windows-syntax.$$.log
echo "every source compiles for Windows"
