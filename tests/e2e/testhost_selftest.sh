#!/usr/bin/env bash
# Checks zel-testhost (tools/testhost) itself with a shell client: a trace that passes, an expectation that
# fails, a trace that does not parse, and the Telnet server's opening offers.
set -u
host=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts the host on a trace in the background; sets $port and $pid.
start() {
  "$host" "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  for _ in $(seq 1 50); do
    port=$(head -n 1 "$work/out" 2>/dev/null)
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  fail "no port printed"
  return 1
}

cat >"$work/pass.trace" <<'TRACE'
# greeting, an answer, the end
send "hello\r\n"
expect "ping\r" 3000
send "pong \x41\\\"\n"
close
TRACE
start "$work/pass.trace" && {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  read -r -t 5 greeting <&3
  [ "$greeting" = $'hello\r' ] || fail "greeting was '$greeting'"
  printf 'ping\r' >&3
  read -r -t 5 answer <&3
  [ "$answer" = 'pong A\"' ] || fail "answer was '$answer'"
  exec 3<&-
  wait "$pid"; status=$?
  [ "$status" -eq 0 ] || fail "passing trace exited $status: $(cat "$work/err")"
}

printf 'expect "never" 300\n' >"$work/fail.trace"
start "$work/fail.trace" && {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'something else' >&3
  wait "$pid"; status=$?
  exec 3<&-
  [ "$status" -eq 1 ] || fail "failed expectation exited $status"
}

printf 'send "unterminated\n' >"$work/bad.trace"
"$host" "$work/bad.trace" >/dev/null 2>"$work/err"; status=$?
[ "$status" -eq 2 ] || fail "bad trace exited $status"
grep -q "line 1" "$work/err" || fail "bad trace message: $(cat "$work/err")"

printf 'wait 100\n' >"$work/telnet.trace"
start --telnet "$work/telnet.trace" && {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  offers=$(head -c 12 <&3 | od -An -tu1 | tr -s ' ' | sed 's/^ //;s/ $//')
  exec 3<&-
  wait "$pid"
  [ "$offers" = "255 251 1 255 251 3 255 253 24 255 253 31" ] || fail "offers were '$offers'"
}

printf 'expectcount 3 "ab" 3000\n' >"$work/count.trace"
start "$work/count.trace" && {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'xabyab' >&3
  sleep 0.2
  printf 'zab' >&3
  wait "$pid"; status=$?
  exec 3<&-
  [ "$status" -eq 0 ] || fail "expectcount exited $status: $(cat "$work/err")"
}

# closeeach: every connection within the time is closed at once; more than the limit fails.
printf 'closeeach 1500 2\n' >"$work/each.trace"
start "$work/each.trace" && {
  for _ in 1 2 3 4; do
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    closed=$(head -c 1 <&3 | wc -c)
    exec 3<&-
    [ "$closed" -eq 0 ] || fail "a closeeach connection carried data"
  done
  wait "$pid"; status=$?
  [ "$status" -eq 1 ] || fail "closeeach with too many connections exited $status"
  grep -q "more than 2" "$work/err" || fail "closeeach message: $(cat "$work/err")"
}

printf 'wait 100\n' >"$work/lonely.trace"
"$host" --accept-timeout 200 "$work/lonely.trace" >/dev/null 2>&1; status=$?
[ "$status" -eq 3 ] || fail "no client exited $status"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "zel-testhost self-test passed"
