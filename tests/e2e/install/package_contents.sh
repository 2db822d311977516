#!/usr/bin/env bash
# The Debian package built by scripts/package.sh from the built binaries: its control fields
# and dependencies, its contents (every part of the layout, root's files, the Debian files),
# and lintian without errors or warnings.
#   package_contents.sh SOURCE_DIR BUILD_DIR OUTPUT_DIR
# The package is left in OUTPUT_DIR for package_install.sh.
set -u
source_dir=$1
build=$2
output=$3
fail() { echo "FAIL: $*"; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT

rm -rf "$output"
package=$("$source_dir/scripts/package.sh" --prebuilt --build-dir "$build" --output "$output" \
  2>"$log") || fail "scripts/package.sh failed: $(cat "$log")"
[ -f "$package" ] || fail "scripts/package.sh made no package ($package)"
echo "built $package"

field() { dpkg-deb --field "$package" "$1"; }
[ "$(field Package)" = zel ] || fail "the package is not called zel"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
depends=$(field Depends)
echo "Depends: $depends"
names=$(sed 's/ *([^)]*)//g' <<<"$depends" | tr ',|' '\n\n' | tr -d ' ')
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library"
done
[ -n "$(field Description)" ] || fail "no description"

dpkg-deb --contents "$package" >"$log" || fail "dpkg-deb cannot list the package"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$log" ||
  fail "files not owned by root"
for path in usr/bin/zel usr/bin/zelsend usr/bin/zel-gcoshost usr/bin/zelxfer \
    usr/share/zel/help/index.html usr/share/zel/help/scripting.md \
    usr/share/zel/examples/telnet-host.zel usr/share/zel/examples/login.scr \
    usr/share/zel/examples/german.nat usr/share/applications/zel.desktop \
    usr/share/icons/hicolor/scalable/apps/zel.svg usr/share/icons/hicolor/48x48/apps/zel.png \
    usr/share/man/man1/zel.1.gz usr/share/man/man1/zelsend.1.gz usr/share/man/man1/zelxfer.1.gz \
    usr/share/doc/zel/copyright usr/share/doc/zel/changelog.Debian.gz \
    usr/share/doc/zel/README.md; do
  grep -q " \./$path\$" "$log" || fail "the package lacks /$path"
done
grep -E ' \./usr/bin/.' "$log" | grep -vE '^-rwxr-xr-x' && fail "a program is not mode 0755"
grep -vE ' \./usr/bin/.' "$log" | grep -E '^-' | grep -vE '^-rw-r--r--' &&
  fail "a file is not mode 0644"
grep -vE ' \./(usr/|$)' "$log" && fail "the package puts files outside /usr"

lintian --fail-on error,warning "$package" >"$log" 2>&1
status=$?
grep -v 'running with root privileges' "$log"
[ "$status" -eq 0 ] || fail "lintian found errors or warnings (status $status)"
echo "the package's fields, dependencies and contents are complete; lintian is clean"
