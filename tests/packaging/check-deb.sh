#!/usr/bin/env bash
# Makes the Debian packages from an already-built tree in a scratch folder, checks their
# control fields and file lists, unpacks them and runs the programs from the unpacked tree
# as an operator would: the versions, a new database, the program up to its login window.
# Usage: check-deb.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# zstd keeps the packing quick; the files are what they are in any compression.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=zstd >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
main_deb=$scratch/out/dorvalen_${version}_${arch}.deb
sim_deb=$scratch/out/dorvalen-sim_${version}_${arch}.deb
for deb in "$main_deb" "$sim_deb"; do
  [[ -f $deb ]] || { ls "$scratch/out" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }
done

# Control fields: name, version, and the dependencies, both the ones the library scan
# finds and the plugins it cannot see.
field() { dpkg-deb -f "$1" "$2"; }
check_field() { # deb field expected-value
  local value
  value=$(field "$1" "$2")
  [[ $value == "$3" ]] || fail "$(basename "$1"): $2 is '$value', expected '$3'"
}
check_depends() { # deb package...
  local deb=$1 depends
  shift
  depends=$(field "$deb" Depends)
  for package in "$@"; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "$(basename "$deb"): Depends lacks $package: $depends"
  done
}
check_field "$main_deb" Package dorvalen
check_field "$main_deb" Version "$version"
check_field "$main_deb" Architecture "$arch"
check_depends "$main_deb" libqt6sql6-sqlite libqt6sql6-odbc tdsodbc qt6-qpa-plugins \
  libqt6widgets6 libqt6sql6 libqt6network6 libc6
check_field "$sim_deb" Package dorvalen-sim
check_field "$sim_deb" Version "$version"
check_depends "$sim_deb" libqt6network6 libqt6core6
# Each package's summary line is its own, and the long description does not repeat it.
check_summary() { # deb expected-summary
  local description
  description=$(field "$1" Description)
  [[ $(head -n1 <<<"$description") == "$2" ]] || fail "$(basename "$1"): summary is '$(head -n1 <<<"$description")'"
  [[ $(sed -n 2p <<<"$description") != " $2" ]] || fail "$(basename "$1"): the description repeats its summary"
}
check_summary "$main_deb" "Dorvalen - administracija sistema kontrole pristupa"
check_summary "$sim_deb" "Link71 simulator za Dorvalen"

# File lists: what each package must hold, and nothing of the other one.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
contents "$main_deb" >"$scratch/main.list"
contents "$sim_deb" >"$scratch/sim.list"
expect_files() { # list file...
  local list=$1
  shift
  for f in "$@"; do
    grep -qxF "$f" "$list" || fail "$(basename "$list" .list) package lacks $f"
  done
}
main_files=(/usr/bin/dorvalen /usr/bin/dorvalen-ctl /usr/bin/dorvalen-db
  /usr/share/applications/dorvalen.desktop
  /usr/share/icons/hicolor/scalable/apps/dorvalen.svg
  /usr/share/man/man1/dorvalen.1.gz /usr/share/man/man1/dorvalen-ctl.1.gz
  /usr/share/man/man1/dorvalen-db.1.gz)
for size in 16 24 32 48 64 128 256; do
  main_files+=("/usr/share/icons/hicolor/${size}x${size}/apps/dorvalen.png")
done
expect_files "$scratch/main.list" "${main_files[@]}"
expect_files "$scratch/sim.list" /usr/bin/link71sim /usr/share/man/man1/link71sim.1.gz
grep -q link71sim "$scratch/main.list" && fail "dorvalen package holds the simulator"
grep -q dorvalen-ctl "$scratch/sim.list" && fail "dorvalen-sim package holds dorvalen-ctl"

# Run from the unpacked tree, with settings, lock and data of the test's own.
root=$scratch/root
dpkg-deb -x "$main_deb" "$root"
dpkg-deb -x "$sim_deb" "$root"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data TMPDIR=$scratch/tmp
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR"

for program in dorvalen dorvalen-ctl dorvalen-db link71sim; do
  out=$(timeout 60 "$root/usr/bin/$program" --version 2>&1) || fail "$program --version exited with $?"
  [[ $out == "$program $version" ]] || fail "$program --version says '$out'"
done

db=$scratch/new.sqlite
timeout 120 "$root/usr/bin/dorvalen-db" create "$db" >"$scratch/create.log" 2>&1 \
  || fail "dorvalen-db create: $(cat "$scratch/create.log")"
tables=$(sqlite3 "$db" "SELECT count(*) FROM sqlite_master WHERE name IN ('tblDorvKontroleri', 'tblDorvZone')" 2>&1)
[[ $tables == 2 ]] || fail "the new database lacks the program's tables ($tables)"

login=$(QT_QPA_PLATFORM=offscreen DORVALEN_QUIT_AT_LOGIN=1 timeout 120 "$root/usr/bin/dorvalen" 2>"$scratch/gui.log") \
  || fail "dorvalen did not end by itself at the login window (exit $?): $(cat "$scratch/gui.log")"
[[ $login == "login window: Prijava" ]] || fail "dorvalen printed '$login' instead of the login window"

# The manual pages are real pages made from each program's --help and --version.
for program in dorvalen dorvalen-ctl dorvalen-db link71sim; do
  page=$(zcat "$root/usr/share/man/man1/$program.1.gz")
  grep -q "^\.TH .*$version" <<<"$page" || fail "$program.1.gz has no title line with the version"
done
ctl_page=$(zcat "$root/usr/share/man/man1/dorvalen-ctl.1.gz")
grep -q 'only.*differences' <<<"$ctl_page" || fail "dorvalen-ctl.1.gz lacks the options of --help"
grep -q 'podešavanja' <<<"$ctl_page" || fail "dorvalen-ctl.1.gz lost the Serbian letters of --help"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/dorvalen.desktop" || fail "desktop entry is not valid"
fi
grep -qx 'Exec=dorvalen' "$root/usr/share/applications/dorvalen.desktop" || fail "desktop entry does not start dorvalen"

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "packages: $(basename "$main_deb"), $(basename "$sim_deb") made, unpacked and run"
