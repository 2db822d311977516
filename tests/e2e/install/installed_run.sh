#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR: every part of the layout is there, the desktop
# entry validates, the man pages render without warnings, and the installed program, run
# unattended as the desktop entry starts it, finds its help and its examples from where it
# is installed and works in the user's data folder, never in the folder it was started in.
#   installed_run.sh BUILD_DIR ZEL_TESTHOST
set -u
build=$1
testhost=$2
work=$(mktemp -d)
hostpid=
trap '[ -n "$hostpid" ] && kill "$hostpid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f:"; cat "$f"; }; done
  exit 1
}

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
prefix=$stage/usr

# The layout.
for path in bin/zel bin/zelsend bin/zel-gcoshost bin/zelxfer; do
  [ -x "$prefix/$path" ] || fail "$path is not installed as a program"
done
for path in share/zel/help/index.html share/zel/help/scripting.md \
    share/zel/examples/telnet-host.zel share/zel/examples/login.scr \
    share/zel/examples/german.nat share/applications/zel.desktop \
    share/icons/hicolor/scalable/apps/zel.svg share/man/man1/zel.1 share/man/man1/zelsend.1 share/man/man1/zelxfer.1 \
    share/doc/zel/README.md share/doc/zel/docs/ARCHITECTURE.md; do
  [ -f "$prefix/$path" ] || fail "$path is not installed"
done
source_dir=$(dirname "$0")/../../..
diff -r "$source_dir/help" "$prefix/share/zel/help" | grep -v '^Only in .*: scripting.md$' |
  grep -q . && fail "the installed help differs from help/"
diff -r "$source_dir/examples" "$prefix/share/zel/examples" >/dev/null ||
  fail "the installed examples differ from examples/"
# Each PNG icon is as large as the folder it is in says.
for icon in "$prefix"/share/icons/hicolor/*x*/apps/zel.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  python3 - "$icon" "$size" <<'PY' || fail "$icon is not a PNG of $size"
import struct, sys
data = open(sys.argv[1], 'rb').read(24)
width, height = struct.unpack('>II', data[16:24])
sys.exit(0 if data[:8] == b'\x89PNG\r\n\x1a\n' and f'{width}x{height}' == sys.argv[2] else 1)
PY
done

# The desktop entry: valid, and it starts the installed program in its own folder.
desktop-file-validate "$prefix/share/applications/zel.desktop" >"$work/desktop.err" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.err")"
[ -s "$work/desktop.err" ] && fail "desktop-file-validate warns: $(cat "$work/desktop.err")"
grep -qx 'Exec=zel --desktop' "$prefix/share/applications/zel.desktop" ||
  fail "the desktop entry does not start zel --desktop"
grep -qx 'Icon=zel' "$prefix/share/applications/zel.desktop" || fail "the entry's icon is not zel"

# The man pages render without a warning.
for page in "$prefix"/share/man/man1/*.1; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/man.out" 2>"$work/man.err" ||
    fail "man $page failed"
  [ -s "$work/man.err" ] && fail "man $page warns: $(cat "$work/man.err")"
  grep -q "^NAME" "$work/man.out" || fail "$page has no NAME section"
done

"$prefix/bin/zel" --help >"$work/help.out" 2>&1 || fail "zel --help failed"
grep -q -- '--desktop' "$work/help.out" || fail "zel --help does not name --desktop"
"$prefix/bin/zelsend" --help >/dev/null 2>&1 || fail "zelsend --help failed"
"$prefix/bin/zel-gcoshost" --help 2>&1 | grep -q '^usage: zel-gcoshost' ||
  fail "zel-gcoshost does not run"

# Runs the installed zel as the desktop entry does, unattended, from the folder "started"
# (the home folder stands for it), against a test host playing the trace file $1.
mkdir -p "$work/home/started"
run_installed() {
  local trace=$1; shift
  "$testhost" "$trace" >"$work/host.out" 2>"$work/host.err" &
  hostpid=$!
  for _ in $(seq 1 50); do [ -s "$work/host.out" ] && break; sleep 0.1; done
  local port
  port=$(head -n 1 "$work/host.out")
  (cd "$work/home/started" &&
    HOME=$work/home XDG_DATA_HOME=$work/home/.local/share \
      timeout 60 "$prefix/bin/zel" HEADLESS --desktop TIMEOUT 30 HOST 127.0.0.1 PORT "$port" \
      "$@" >"$work/zel.out" 2>"$work/zel.err")
  zel_status=$?
  wait "$hostpid"
  host_status=$?
  hostpid=
}

# The first start: the folder is made with the examples, and the example settings file and
# login script log in (the host checks the answers).
cat >"$work/login.trace" <<'TRACE'
send "login: "
expect "guest\r" 10000
send "Password: "
expect "secret\r" 5000
send "Last login: today\r\n$ "
expect "uptime\r" 5000
send " 10:00 up 1 day\r\n$ "
expect "exit\r" 5000
wait 300
TRACE
run_installed "$work/login.trace" SF examples/telnet-host.zel examples/login.scr
[ "$zel_status" -eq 0 ] || fail "the login with the examples ended with $zel_status"
[ "$host_status" -eq 0 ] || fail "the host's dialogue failed ($host_status)"
folder=$work/home/.local/share/zel
[ "$(stat -c %a "$folder")" = 700 ] || fail "the data folder is open to others"
diff -r "$prefix/share/zel/examples" "$folder/examples" -x telnet-host.zel >/dev/null ||
  fail "the examples were not copied into the data folder"
[ -z "$(ls -A "$work/home/started")" ] || fail "zel wrote into the folder it was started in"

# The next start, in the same folder: the example national table is read from there, and
# the help opened is the installed one.
printf '7\r\nPORTNET\r\nNETHOST\r\nlocalhost\r\nNETPORT\r\n23\r\n' >"$folder/check.zel"
printf 'help\r\nwait for "Gr\xfc\xdfe"\r\nsendcr seen\r\nwait for bye\r\ndisconnect\r\n' \
  >"$folder/check.scr"
cat >"$work/table.trace" <<'TRACE'
send "Gr}~e\r\n"
expect "seen\r" 10000
send "bye\r\n"
wait 300
TRACE
run_installed "$work/table.trace" SF check.zel examples/german.nat check.scr
[ "$zel_status" -eq 0 ] || fail "the run with the example table ended with $zel_status"
[ "$host_status" -eq 0 ] || fail "the host's bytes were not shown through the example table"
grep -qxF "Help: $prefix/share/zel/help/index.html" "$work/zel.err" ||
  fail "the installed help was not found: $(grep Help: "$work/zel.err")"
[ -z "$(ls -A "$work/home/started")" ] || fail "zel wrote into the folder it was started in"

echo "the installed layout is complete, the desktop entry valid, the man pages clean; the" \
  "installed zel found its help and examples and worked in its data folder"
