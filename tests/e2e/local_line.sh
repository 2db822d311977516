#!/usr/bin/env bash
# The local shell line in unattended runs of the real program: a script types into the login
# shell, waits for its answer and disconnects, with the data dump on; a settings file names a
# local command and EXITONCLOSE, and the command's end ends the run; a command that fails
# ends the run with status 5 and its words on standard error; the program ends with Zel.
set -u
zel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "$*"; echo "--- zel:"; tail -n 30 zel.err; exit 1; }

# 1. A script over the login shell, the data dump on.
cat >shell.scr <<'SCRIPT'
sendcr echo zel-$((6*7)) $TERM $(stty size)
wait for zel-42
ifsee "zel-42 vt100 24 80" then sendcr touch seen-by-script
sendcr echo done-$((1+1))
wait for done-2
disconnect
SCRIPT
timeout 60 "$zel" HEADLESS LOCAL DUMP shell.scr TIMEOUT 40 >zel.out 2>zel.err
status=$?
[ "$status" -eq 0 ] || fail "the session over the local shell ended with $status"
[ -e seen-by-script ] || fail "the script did not see the shell's answer"
grep -q 'echo zel-\$((6\*7))' ZelDump || fail "the dump lacks what was typed: $(head -c 400 ZelDump)"
grep -q 'zel-42 vt100 24 80' ZelDump || fail "the dump lacks the shell's answer"
grep -q '^PORTLOCAL' ZelDeflt.zel || fail "the settings file lacks the local line"

# 2. A local command from the settings file; EXITONCLOSE ends the run at its end.
printf '7\r\nPORTLOCAL\r\nLOCALCOMMAND\r\nsleep 0.3; touch ran-from-settings\r\nEXITONCLOSE\r\n' \
  >command.zel
timeout 30 "$zel" HEADLESS SF command.zel TIMEOUT 20 >zel.out 2>zel.err
status=$?
[ "$status" -eq 0 ] || fail "the settings file's command ended the run with $status"
[ -e ran-from-settings ] || fail "the settings file's command did not run"

# 3. A command that fails ends an unattended run with status 5 and its words.
timeout 30 "$zel" HEADLESS LOCAL "echo no such thing here >&2; exit 3" TIMEOUT 20 \
  >zel.out 2>zel.err
status=$?
[ "$status" -eq 5 ] || fail "a failing command ended the run with $status, not 5"
grep -q "The line failed: the program ended with status 3" zel.err || fail "no reason given"
grep -q "no such thing here" zel.err || fail "the command's words are not in the report"

# 4. The program ends with Zel, even one that ignores the hang-up.
timeout 30 "$zel" HEADLESS LOCAL "trap '' HUP; echo \$\$ >pid; exec sleep 300" TIMEOUT 3 \
  >zel.out 2>zel.err
status=$?
[ "$status" -eq 4 ] || fail "the run with a sleeping program ended with $status, not 4"
[ -s pid ] || fail "the program did not start"
sleep 0.5
! kill -0 "$(cat pid)" 2>/dev/null || fail "the program outlived Zel"

echo "a script worked the local shell with the dump on; a settings file's command ran and its" \
  "end ended the run; a failing command ended it with status 5; the program ended with Zel"
