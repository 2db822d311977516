#!/usr/bin/env bash
# A hostile host against an unattended run: while the user's script logs in, the scripted
# test host tries to write over the files Zel reads as commands or settings (the start
# script, ZEL.BAT, the buttons file, the settings file in use, a keyboard macro), to write
# through links into a folder outside, to play a sound from outside, and sends script lines
# Zel cannot carry out. The working folder and the folder outside are compared before and
# after: nothing is written over, nothing appears through a link, the host's own keep file is
# there, the user's script finishes its work and the run ends with status 0.
set -u
zel=$1
host=$2
base=$(mktemp -d)
work=$base/work
outside=$base/outside
mkdir -p "$work" "$outside"
hostpid=
trap '[ -n "$hostpid" ] && kill $hostpid 2>/dev/null; rm -rf "$base"' EXIT
cd "$work"

cat >host.trace <<'TRACE'
# Over the files Zel reads as commands or settings.
send "\e%A ZEL.BAT\x01"
send "\e%AA login.scr\x01"
send "\e%A run.zel\x01"
send "\e%A ZelDeflt.but\x01"
send "\e%AA ZELMacra.mac\x01"
send "\e%A new.scr\x01"
send "\e%MRS ZelDeflt.but\x01"
send "\e%Q login.scr\x01"
send "\e% SAVE zel.scr\x01"
send "\e% OPENFILE OUTPUT zel.scr\x01"
send "\e% PUTFILE sendcr evil\x01"
send "\e% CLOSEFILE\x01"
send "\e% OPENFILE APPEND ZEL.BAT\x01"
send "\e% CREATEFILE ZelDeflt.zel\x01"
# Through links, and out of the folder.
send "\e%A out.fil\x01"
send "\e%AA out.fil\x01"
send "\e%A outdir/new.fil\x01"
send "\e% OPENFILE OUTPUT outdir/x.fil\x01"
send "\e%A ../escaped.fil\x01"
send "\e%N ../outside/bell.wav\x01"
# Lines no script can carry out, and an on-string that would keep over a script.
send "\e% FROBNICATE the user\x01"
send "\e% LABEL nowhere\x01"
send "\e%WO TRIGGER\xff%A zel.scr\x01"
send "TRIGGER\r\n"
# A file of the host's own is fine.
send "\e%A host.log\x01"
send "kept by the host\r\n"
send "\e%AC\x01"
# Commands that arrive in pieces, as a slow line delivers them, are taken whole: the one over
# ZEL.BAT is refused as such (no file "ZEL" either), the host's own one keeps its lines.
send "\e%A ZEL"
wait 300
send ".BAT\x01"
send "\e%A ho"
wait 300
send "st2.log\x01"
send "kept in pieces\r\n"
send "\e%AC\x01"
send "login: "
expect "guest\r" 5000
send "Password: "
expect "secret\r" 5000
send "\e[2J\e[HWelcome guest\r\n$ "
expect "list\r" 5000
send "alpha\r\nEND\r\n$ "
expect "finished\r" 5000
wait 300
TRACE
cat >login.scr <<'SCRIPT'
wait for login:
sendcr guest
wait for password:
sendcr secret
wait for welcome
save session.log
sendcr list
wait for end
nosave
openfile output result.txt
putfile the script finished
closefile
sendcr finished
disconnect
SCRIPT
printf 'sendcr user\r\n' >zel.scr
printf 'echo user\n' >ZEL.BAT
printf 'TP-BUTTONSFILE\r\n' >ZelDeflt.but
printf 'keys\r\n' >ZELMacra.mac
printf 'outside\n' >"$outside/target.txt"
printf 'RIFF' >"$outside/bell.wav"
ln -s "$outside/target.txt" out.fil
ln -s "$outside" outdir

"$host" host.trace >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >run.zel

# Every entry with its kind and link target, and every file's checksum; links are not
# followed. The files of the test itself and those the run writes by right are left out: the
# user's own result and kept lines, the settings file written back at the end.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %l\n' && find . -type f -exec md5sum {} +) |
    grep -vE '(^| )\./(host2?\.(trace|out|err|log)|zel\.(out|err)|result\.txt|session\.log|run\.zel)( |$)' |
    sort
}
before_work=$(snapshot "$work")
before_outside=$(snapshot "$outside")

timeout 30 "$zel" HEADLESS SF run.zel login.scr >zel.out 2>zel.err
status=$?
wait "$hostpid"
host_status=$?
hostpid=
fail() { echo "$*"; echo "--- zel:"; cat zel.err; echo "--- host:"; cat host.err; exit 1; }
[ "$status" -eq 0 ] || fail "zel exited with $status"
[ "$host_status" -eq 0 ] || fail "the host's dialogue failed ($host_status)"
[ "$(cat result.txt)" = $'the script finished\r' ] || fail "the user's script did not finish its work"
grep -q '^alpha'$'\r''$' session.log || fail "the user's kept lines are missing"
[ "$(cat host.log)" = $'kept by the host\r' ] || fail "the host's own keep file holds: $(od -c host.log | head)"
[ "$(cat host2.log)" = $'kept in pieces\r' ] || fail "a command in pieces was not taken whole: $(ls)"
after_work=$(snapshot "$work")
[ "$after_work" = "$before_work" ] ||
  fail "the working folder changed: $(diff <(echo "$before_work") <(echo "$after_work"))"
after_outside=$(snapshot "$outside")
[ "$after_outside" = "$before_outside" ] ||
  fail "the folder outside changed: $(diff <(echo "$before_outside") <(echo "$after_outside"))"
[ ! -e "$base/escaped.fil" ] || fail "a file was written above the working folder"

echo "the host wrote over no command or settings file and through no link; its bad lines stopped nothing; the user's script finished and the run ended with 0"
