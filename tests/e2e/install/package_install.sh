#!/usr/bin/env bash
# The package installs and removes cleanly on this machine: dpkg -i puts every file in
# place and the installed zel runs, dpkg -r takes them all away again. It installs into /usr
# for real, so it runs only as root, one run at a time (a lock of its own), never over a zel
# package that something else installed, and removes what it installed also after a
# failure (a marker left by a run that was killed midway is cleaned up by the next).
#   package_install.sh PACKAGE_DIR
# Exit status 77 (skipped) when not root or when another zel package is installed.
set -u
packages=$1
[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
package=$(ls "$packages"/zel_*.deb 2>/dev/null | head -n 1)
[ -f "$package" ] || { echo "FAIL: no package in $packages (package_contents builds it)"; exit 1; }

state=/var/lib/zel-package-test
mkdir -p "$state"
exec 9>"$state/lock"
flock -w 600 9 || { echo "FAIL: another run holds $state/lock"; exit 1; }
marker=$state/installed
work=$(mktemp -d)

installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' zel 2>/dev/null)" = installed ]; }
# Known to dpkg at all: installed, half-installed, or its configuration files left.
present() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' zel 2>/dev/null) && [ "$status" != not-installed ]
}
# dpkg waits for no one: a run of apt-get or dpkg elsewhere makes it fail at once on its lock.
dpkg_waiting() {
  local try
  for try in $(seq 1 60); do
    if dpkg "$@" >"$work/dpkg.log" 2>&1; then return 0; fi
    grep -qi 'lock' "$work/dpkg.log" || { cat "$work/dpkg.log"; return 1; }
    sleep 2
  done
  cat "$work/dpkg.log"
  return 1
}
remove_ours() {
  if [ -e "$marker" ]; then
    dpkg_waiting --purge zel || return 1
    rm -f "$marker"
  fi
}
cleanup() {
  remove_ours || echo "FAIL: zel could not be removed: see dpkg --status zel"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

remove_ours || fail "the zel a killed run left could not be removed"
if present; then
  echo "SKIP: a zel package that this test did not install is on this machine: left alone"
  trap 'rm -rf "$work"' EXIT
  exit 77
fi

touch "$marker"
dpkg_waiting --install "$package" || fail "dpkg -i failed"
installed || fail "zel is not installed after dpkg -i"
dpkg-query -L zel >"$work/files"
missing=0
while read -r path; do
  [ -e "$path" ] || { echo "missing: $path"; missing=1; }
done <"$work/files"
[ "$missing" -eq 0 ] || fail "files of the package are missing after dpkg -i"
for path in /usr/bin/zel /usr/share/applications/zel.desktop /usr/share/man/man1/zel.1.gz \
    /usr/share/zel/help/index.html /usr/share/zel/examples/login.scr; do
  grep -qx "$path" "$work/files" || fail "dpkg does not list $path"
done
/usr/bin/zel --version | grep -q '^Zel ' || fail "the installed zel does not run"
/usr/bin/zelsend --help >/dev/null || fail "the installed zelsend does not run"
man -w zel >/dev/null 2>&1 || fail "man does not find zel(1)"

dpkg_waiting --purge zel || fail "dpkg -r failed"
rm -f "$marker"
present && fail "zel is still known to dpkg after dpkg -r"
left=0
while read -r path; do
  # Folders the package shares with others (/usr, /usr/share/man/man1, ...) stay.
  [ -d "$path" ] && continue
  [ -e "$path" ] && { echo "left behind: $path"; left=1; }
done <"$work/files"
[ "$left" -eq 0 ] || fail "files of the package are left after dpkg -r"
[ -d /usr/share/zel ] && fail "/usr/share/zel is left after dpkg -r"
echo "dpkg -i installed every file of the package and the programs ran; dpkg -r removed them all"
