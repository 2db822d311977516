#!/usr/bin/env bash
# The SSH line against a real OpenSSH server of the test's own on loopback: its own host key,
# configuration and free port, an authorized key for the user running the test (any user: the
# server needs no root).
# The system's ssh client runs with a configuration in the test's folder (known hosts, key,
# no agent), through a wrapper first on the search path, so that nothing of the machine's own
# ssh set-up is read or changed.
#
# 1. An unattended script logs in with the key, runs a command that tells TERM and the
#    window size, and disconnects; the server saw the login.
# 2. A changed host key is refused: the run ends with status 5 and ssh's reason on standard
#    error, and the known hosts are left as they were.
# 3. A host key not known yet is not taken in an unattended run either.
# 4. A destination that would be an option of ssh starts nothing, from the command line and
#    from a settings file.
set -u
zel=$1
work=$(mktemp -d)
sshdpid=
trap '[ -n "$sshdpid" ] && kill "$sshdpid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() {
  echo "$*"
  for f in zel.err sshd.log; do [ -f "$f" ] && { echo "--- $f:"; tail -n 30 "$f"; }; done
  exit 1
}

sshd=/usr/sbin/sshd
for program in "$sshd" /usr/bin/ssh /usr/bin/ssh-keygen; do
  [ -x "$program" ] ||
    fail "$program is missing: scripts/setup.sh installs openssh-server and openssh-client"
done
user=$(id -un)
# A server run by its user hands the session a terminal only when new terminals belong to the
# group tty, as Debian mounts /dev/pts (gid=5,mode=620); a root server sets the group itself.
if [ "$(id -u)" -ne 0 ] && ! python3 -c '
import grp, os, sys
master, slave = os.openpty()
sys.exit(os.fstat(slave).st_gid != grp.getgrnam("tty").gr_gid)'; then
  fail "new terminals in /dev/pts do not belong to the group tty (mount option gid=5):" \
    "sshd run by $user cannot hand a session its terminal"
fi

ssh-keygen -q -t ed25519 -N '' -f hostkey -C zel-test-host || fail "no host key"
ssh-keygen -q -t ed25519 -N '' -f otherkey -C zel-test-other || fail "no second host key"
ssh-keygen -q -t ed25519 -N '' -f id -C zel-test-user || fail "no user key"
cp id.pub authorized_keys
chmod 600 authorized_keys id
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cat >sshd_config <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $work/hostkey
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
StrictModes no
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
PermitRootLogin prohibit-password
AllowUsers $user
PrintMotd no
PrintLastLog no
LogLevel VERBOSE
CONFIG
# As root the server wants its privilege separation folder, which Debian makes at boot.
[ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
"$sshd" -D -e -f "$work/sshd_config" 2>sshd.log &
sshdpid=$!
for _ in $(seq 1 100); do
  grep -q "Server listening" sshd.log 2>/dev/null && break
  kill -0 "$sshdpid" 2>/dev/null || fail "sshd did not start"
  sleep 0.1
done
grep -q "Server listening" sshd.log || fail "sshd is not listening"

# The client's configuration: this server under an alias, the key, the given known hosts.
client_config() {
  cat <<CONFIG
Host zeltest
  HostName 127.0.0.1
  Port $port
  User $user
  IdentityFile $work/id
  IdentitiesOnly yes
  IdentityAgent none
  UserKnownHostsFile $1
  GlobalKnownHostsFile /dev/null
  UpdateHostKeys no
CONFIG
}
client_config "$work/known_hosts" >ssh_config
client_config "$work/changed_hosts" >ssh_config_changed
client_config "$work/no_hosts" >ssh_config_unknown
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 hostkey.pub)" >known_hosts
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 otherkey.pub)" >changed_hosts
: >no_hosts
mkdir bin home
cat >bin/ssh <<WRAPPER
#!/bin/sh
exec /usr/bin/ssh -F "$work/\${ZEL_TEST_SSH_CONFIG:-ssh_config}" "\$@"
WRAPPER
chmod +x bin/ssh
export PATH="$work/bin:$PATH" HOME="$work/home"
unset SSH_AUTH_SOCK SSH_AGENT_PID

# 1. Log in, run a command, disconnect.
# (A script line holds 80 characters at most.)
cat >login.scr <<SCRIPT
sendcr cd $work
sendcr echo '"\$SSH_CONNECTION/\$TERM/\$(stty size)"' >remote.txt
sendcr echo zel-\$((6*7))-done
wait for zel-42-done
disconnect
SCRIPT
timeout 60 "$zel" HEADLESS SSH zeltest login.scr TIMEOUT 40 >zel.out 2>zel.err
status=$?
[ "$status" -eq 0 ] || fail "the SSH session ended with $status"
grep -q "^127.0.0.1 [0-9]* 127.0.0.1 $port/vt100/24 80\$" remote.txt 2>/dev/null ||
  fail "the command did not run on the server as it should: $(cat remote.txt 2>&1)"
grep -q "Accepted publickey for $user" sshd.log || fail "the server saw no login with the key"
{ grep -q "^SSHHOST" ZelDeflt.zel && grep -q "^PORTSSH" ZelDeflt.zel; } ||
  fail "the settings file lacks the SSH line"
logins=$(grep -c "Accepted publickey" sshd.log)

# 2. A changed host key: refused, the run ends non-zero with ssh's reason.
cp changed_hosts changed_hosts.before
printf 'sendcr never sent\nwait for nothing\n' >wait.scr
ZEL_TEST_SSH_CONFIG=ssh_config_changed timeout 60 "$zel" HEADLESS SSH zeltest wait.scr \
  TIMEOUT 40 >zel.out 2>zel.err
status=$?
[ "$status" -eq 5 ] || fail "a changed host key ended the run with $status, not 5"
grep -q "The line failed: ssh ended with status 255" zel.err || fail "no reason on standard error"
grep -q "REMOTE HOST IDENTIFICATION HAS CHANGED" zel.err || fail "ssh's words are not in the report"
grep -q "Host key verification failed" zel.err || fail "ssh's reason is not in the report"
cmp -s changed_hosts changed_hosts.before || fail "the known hosts were changed"
[ "$(grep -c "Accepted publickey" sshd.log)" -eq "$logins" ] ||
  fail "a login went through with the wrong host key"

# 3. An unknown host key is not taken unattended (batch mode: nothing is asked).
ZEL_TEST_SSH_CONFIG=ssh_config_unknown timeout 60 "$zel" HEADLESS SSH zeltest wait.scr \
  TIMEOUT 40 >zel.out 2>zel.err
status=$?
[ "$status" -eq 5 ] || fail "an unknown host key ended the run with $status, not 5"
grep -q "Host key verification failed" zel.err || fail "no reason for the unknown host key"
[ ! -s no_hosts ] || fail "the unknown host key was added to the known hosts"

# 4. A destination that would be an option starts nothing.
timeout 20 "$zel" HEADLESS SSH "-oProxyCommand=touch $work/pwned" >zel.out 2>zel.err
status=$?
[ "$status" -eq 2 ] || fail "an option as the destination ended with $status, not 2"
printf '7\r\nPORTSSH\r\nSSHHOST\r\n-oProxyCommand=touch %s/pwned\r\n' "$work" >option.zel
timeout 20 "$zel" HEADLESS SF option.zel TIMEOUT 10 >zel.out 2>zel.err
status=$?
[ "$status" -ne 0 ] || fail "a settings file's option as the destination ran"
grep -q "Cannot start ssh" zel.err || fail "the settings file's destination was not refused"
[ ! -e pwned ] || fail "the destination became an option of ssh"

echo "an unattended script logged in over SSH and ran a command; changed and unknown host" \
  "keys ended the run with status 5 and ssh's reason; destinations that were options started" \
  "nothing"
