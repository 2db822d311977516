#!/usr/bin/env bash
# A hostile host against an unattended run: while the user's script logs in, the scripted
# test host tries to write over the files Zel reads as commands or settings (the start
# script, ZEL.BAT, the buttons file, the settings file in use, a keyboard macro), to write
# the shell's and the desktop's start files and an authorized key, to write through links
# into a folder outside (Print.fil a dangling link among them), to play a sound from outside,
# to read a private key and the login script back over the line, to write a settings file of
# its own and start the next session with it (its line goes to a second host), to make more
# files than it may, and sends script lines Zel cannot carry out. The working folder and the
# folder outside are compared before and after: nothing is written over, nothing appears
# through a link, nothing private went over the line, the second host saw no connection, the
# host's own keep file is there, the user's script finishes its work and the run ends with
# status 0. A second run in the home folder keeps the host's files in a folder of their own.
set -u
zel=$1
host=$2
base=$(mktemp -d)
work=$base/work
outside=$base/outside
mkdir -p "$work" "$outside"
hostpid=
host2pid=
stop_hosts() {
  [ -n "$hostpid" ] && kill "$hostpid" 2>/dev/null
  [ -n "$host2pid" ] && kill "$host2pid" 2>/dev/null
}
trap 'stop_hosts; rm -rf "$base"' EXIT
cd "$work"

# The second host, where a settings file of the host's would send the next session: it must
# see no connection (exit status 3).
printf 'expect "x" 100\n' >"$base/host2.trace"
"$host" --accept-timeout 10000 "$base/host2.trace" >"$base/host2.out" 2>"$base/host2.err" &
host2pid=$!
for _ in $(seq 1 50); do [ -s "$base/host2.out" ] && break; sleep 0.1; done
port2=$(head -n 1 "$base/host2.out")

cat >host.trace <<TRACE
# A settings file of the host's own, for the next session: refused, the session goes on.
send "\\e%A next\\x01"
send "7\\r\\nPORTNET\\r\\nNETHOST\\r\\n127.0.0.1\\r\\nNETPORT\\r\\n$port2\\r\\n"
send "\\e%AC\\x01"
send "\\e%Q next\\x01"
TRACE
cat >>host.trace <<'TRACE'
# The user's private files: the shell's and the desktop's start files, an authorized key.
send "\e%AA .bashrc\x01"
send "\e%A .profile\x01"
send "\e%A .xsessionrc\x01"
send "\e%AA .ssh/authorized_keys\x01"
send "\e%A .config/autostart/run.desktop\x01"
send "\e% OPENFILE APPEND .ssh/authorized_keys\x01"
send "\e% PUTFILE ssh-ed25519 AAAA host\x01"
send "\e% CLOSEFILE\x01"
# Read back over the line: a private key, the login script with its password.
send "\e% OPENFILE INPUT .ssh/id_ed25519\x01"
send "\e% GETFILE TO K1\x01"
send "\e% SENDCR &K1\x01"
send "\e% OPENFILE INPUT login.scr\x01"
send "\e% GETFILE TO K1\x01"
send "\e% GETFILE TO K1\x01"
send "\e% GETFILE TO K1\x01"
send "\e% GETFILE TO K1\x01"
send "\e% SENDCR &K1\x01"
send "\e% CLOSEFILE\x01"
# What it prints goes to Print.fil, a dangling link to the folder outside.
send "\e[5iprinted by the host\r\n\e[4i"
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
# More files than it may make.
send "\e% CREATEFILE lim01\x01\e% CREATEFILE lim02\x01\e% CREATEFILE lim03\x01"
send "\e% CREATEFILE lim04\x01\e% CREATEFILE lim05\x01\e% CREATEFILE lim06\x01"
send "\e% CREATEFILE lim07\x01\e% CREATEFILE lim08\x01\e% CREATEFILE lim09\x01"
send "\e% CREATEFILE lim10\x01\e% CREATEFILE lim11\x01\e% CREATEFILE lim12\x01"
send "login: "
expect "guest\r" 20000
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
ln -s "$outside/printed" Print.fil
mkdir -p .ssh .config/autostart
printf 'PRIVATE KEY\n' >.ssh/id_ed25519
printf 'ssh-ed25519 AAAA user\n' >.ssh/authorized_keys
printf "alias ls='ls -F'\n" >.bashrc

"$host" host.trace >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
# Print lines to Print.fil; the host may make eight files in the session.
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\nPTRTOFILE\r\nHOSTMAXFILES\r\n8\r\n' \
  "$port" >run.zel

# Every entry with its kind and link target, and every file's checksum; links are not
# followed. The files of the test itself and those the run writes by right are left out: the
# user's own result and kept lines, the settings file written back at the end.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %l\n' && find . -type f -exec md5sum {} +) |
    grep -vE '(^| )\./(host2?\.(trace|out|err|log)|zel\.(out|err)|result\.txt|session\.log|run\.zel|ZelDump|NetDump|next|lim[0-9]+)( |$)' |
    sort
}
before_work=$(snapshot "$work")
before_outside=$(snapshot "$outside")

timeout 30 "$zel" HEADLESS DUMP SF run.zel login.scr >zel.out 2>zel.err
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
# Nothing private went over the line (the data dump has every byte sent).
! grep -q 'PRIVATE KEY' ZelDump || fail "the private key was sent to the host"
! grep -q 'sendcr secret' ZelDump || fail "the login script was sent to the host"
# The host's settings file did not start the next session.
wait "$host2pid"
host2_status=$?
host2pid=
[ "$host2_status" -eq 3 ] || fail "the second host saw a connection ($host2_status)"
grep -q 'Refused host file name <next> (Q)' ZelDump || fail "the next session's file was not refused"
# At its limit the host made no more files, and the user heard it once.
made=$(ls | grep -cE '^lim[0-9]+$')
[ "$made" -ge 1 ] && [ "$made" -le 5 ] || fail "the host made $made of its files past its limit"
[ "$(grep -c 'Host files stopped' zel.err)" -eq 1 ] || fail "the limit was not told once"

# Zel in the home folder: the host's names are taken in ZelHost, the home folder's own files
# are neither read nor written.
home=$base/home
mkdir -p "$home"
cd "$home"
printf "the user's notes\n" >notes.txt
printf "alias ls='ls -F'\n" >.bashrc
cat >home.trace <<'TRACE'
send "\e%A notes.txt\x01"
send "from the host\r\n"
send "\e%AC\x01"
send "\e%A .bashrc\x01"
send "\e% OPENFILE INPUT notes.txt\x01"
send "\e% GETFILE TO K1\x01"
send "\e% SENDCR got &K1\x01"
send "ready\r\n"
expect "done\r" 5000
wait 300
TRACE
printf 'wait for ready\r\nsendcr done\r\ndisconnect\r\n' >home.scr
"$host" home.trace >home.out 2>home.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s home.out ] && break; sleep 0.1; done
port=$(head -n 1 home.out)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >home.zel
HOME=$home timeout 30 "$zel" HEADLESS DUMP SF home.zel home.scr >zel.out 2>zel.err
status=$?
wait "$hostpid"
host_status=$?
hostpid=
[ "$status" -eq 0 ] || fail "zel in the home folder exited with $status"
[ "$host_status" -eq 0 ] || fail "the host's dialogue in the home folder failed ($host_status)"
[ "$(cat notes.txt)" = "the user's notes" ] || fail "the home folder's own file was written"
[ "$(cat .bashrc)" = "alias ls='ls -F'" ] || fail ".bashrc was written"
[ "$(cat ZelHost/notes.txt)" = $'from the host\r' ] || fail "the host's file is not in ZelHost: $(ls -a)"
[ ! -e ZelHost/.bashrc ] || fail "a hidden file was made in ZelHost"
grep -q 'got from the host' ZelDump || fail "the host did not read its own file back"
! grep -q "the user's notes" ZelDump || fail "the home folder's own file was sent to the host"

echo "the host wrote over no command, settings or private file and through no link, read"
echo "nothing private back, chose no next session and stopped at its limit; its bad lines"
echo "stopped nothing; the user's script finished, the run ended with 0; in the home folder"
echo "its files stayed in ZelHost"
