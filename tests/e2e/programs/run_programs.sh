#!/usr/bin/env bash
# vim, less, dialog, tmux and top in Zel's real window against xterm -ti vt100 (run under
# tests/platform_qt/run_under_xvfb.sh): programs.walk is typed into xterm first, then into
# Zel, and every screen of Zel's is compared with xterm's (text, renditions, line sizes,
# cursor, light or dark background). The records are left in programs_xterm.rec and
# programs_shown.rec in the working directory.
# Skipped (status 77) when a program is missing (scripts/setup.sh installs them).
set -u
walker=$1
here=$(cd "$(dirname "$0")" && pwd)
for program in xterm vim less dialog tmux top; do
  if ! command -v "$program" >/dev/null; then
    echo "$program is missing: skipped (scripts/setup.sh installs it)"; exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq -f "line %g of the file, with some text to fill the line out a little" 1 200 >"$work/numbers.txt"
cp "$here/tmux_split.sh" "$here/tmux.conf" "$here/top_one.sh" "$work/"
if ! "$walker" --walk "$here/programs.walk" --terminal xterm --dir "$work" \
     --out programs_xterm.rec; then
  echo "the walk could not be run in xterm"; exit 1
fi
exec "$walker" --walk "$here/programs.walk" --terminal zel --dir "$work" \
  --expect programs_xterm.rec --out programs_shown.rec
