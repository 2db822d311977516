#!/usr/bin/env bash
# The system printer for real: a CUPS scheduler of the test's own (its own folder and socket,
# stopped at the end) with a queue on the CUPS-PDF printer driver. An unattended Zel session
# on the scripted test host prints the screen (CSI 0 i) and a host print job (CSI 5 i ...
# CSI 4 i) to the queue, the system's default printer for the run; the PDF files the driver
# writes must hold the printed text (pdftotext).
#
# It needs root (the PDF driver's backend runs as root) and Debian's cups,
# printer-driver-cups-pdf and poppler-utils (scripts/setup.sh installs them); without them it
# says why and is skipped (exit status 77).
set -u
zel=$(realpath "$1")
host=$(realpath "$2")

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "a scheduler with the PDF printer's backend needs root"
for tool in cupsd lpadmin lpstat pdftotext; do
  command -v "$tool" >/dev/null 2>&1 ||
    skip "$tool is missing: install cups, printer-driver-cups-pdf and poppler-utils"
done
backend=/usr/lib/cups/backend/cups-pdf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -x "$backend" ] && [ -r "$ppd" ] || skip "the CUPS-PDF driver is missing: install printer-driver-cups-pdf"
[ -d /etc/cups ] || skip "/etc/cups is missing: install cups"

work=$(mktemp -d /tmp/zel-cups.XXXXXX)
chmod 755 "$work"
queue=ZelTest
# The driver reads /etc/cups/cups-pdf-NAME.conf for the queue cups-pdf:/NAME: this one writes
# into the test's folder.
instance=zeltest$$
driverconf=/etc/cups/cups-pdf-$instance.conf
cupspid=
hostpid=
cleanup() {
  [ -n "$hostpid" ] && kill "$hostpid" 2>/dev/null
  if [ -n "$cupspid" ]; then
    kill "$cupspid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$cupspid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$cupspid" 2>/dev/null
  fi
  rm -f "$driverconf"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  for f in "$work"/zel.err "$work"/host.err "$work"/log/error_log; do
    [ -s "$f" ] && { echo "--- $f"; tail -30 "$f"; }
  done
  exit 1
}

mkdir -p "$work"/conf/ppd "$work"/conf/ssl "$work"/spool/tmp "$work"/cache "$work"/state \
  "$work"/log "$work"/out "$work"/run
chmod 1777 "$work"/spool/tmp
socket=$work/cups.sock
cat >"$work"/conf/cupsd.conf <<EOF
Listen $socket
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$work"/conf/cups-files.conf <<EOF
ServerRoot $work/conf
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
SystemGroup root
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF
printf 'Out %s\nAnonDirName %s\nLabel 1\n' "$work/out" "$work/out" >"$driverconf"

cupsd -f -c "$work"/conf/cupsd.conf -s "$work"/conf/cups-files.conf >"$work"/log/cupsd.out 2>&1 &
cupspid=$!
export CUPS_SERVER=$socket
for _ in $(seq 1 100); do
  lpstat -r 2>/dev/null | grep -q 'is running' && break
  kill -0 "$cupspid" 2>/dev/null || fail "cupsd did not start: $(cat "$work"/log/cupsd.out)"
  sleep 0.1
done
lpstat -r 2>/dev/null | grep -q 'is running' || fail "cupsd does not answer on $socket"
# poppler's cairo renderer keeps the glyphs' names in the PostScript the driver turns back
# into PDF, so that the PDF's text can be read back.
lpadmin -p "$queue" -E -v "cups-pdf:/$instance" -P "$ppd" \
  -o pdftops-renderer-default=pdftocairo 2>"$work"/lpadmin.err ||
  fail "lpadmin: $(cat "$work"/lpadmin.err)"
lpadmin -d "$queue" || fail "the queue cannot be the default printer"

cd "$work"
cat >host.trace <<'TRACE'
send "\e[2J\e[HZel screen print check\r\nSecond line of the screen\r\n"
wait 300
send "\e[0i"
wait 300
send "\e[5iZel host print job\r\nSecond printed line: Sm\xf6rg\xe5sbord\r\n\e[4i"
wait 2800
close
TRACE
"$host" host.trace >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
[ -n "$port" ] || fail "the test host did not start"
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\nEXITONCLOSE\r\n' "$port" >run.zel

timeout 60 "$zel" HEADLESS SF run.zel >zel.out 2>zel.err
status=$?
wait "$hostpid"
host_status=$?
hostpid=
[ "$status" -eq 0 ] || fail "zel exited with $status"
[ "$host_status" -eq 0 ] || fail "the test host's trace failed ($host_status)"
grep -q 'not printed' zel.err && fail "zel lost print lines: $(grep 'not printed' zel.err)"

# Both documents are printed once the queue is empty and both files are there.
for _ in $(seq 1 600); do
  files=$(find "$work"/out -name '*.pdf' -size +0 | wc -l)
  [ "$files" -ge 2 ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && break
  sleep 0.1
done
[ "$files" -ge 2 ] || fail "the queue printed $files of 2 documents: $(lpstat -o 2>&1)"

text=
for pdf in "$work"/out/*.pdf; do
  text+=$(pdftotext -layout "$pdf" - 2>/dev/null)$'\n'
done
for line in 'Zel screen print check' 'Second line of the screen' 'Zel host print job' \
  'Second printed line: Smörgåsbord'; do
  grep -qF "$line" <<<"$text" || fail "the printed PDFs lack '$line'; they read:"$'\n'"$text"
done
echo "printed through CUPS: $(ls "$work"/out)"
