#!/usr/bin/env bash
# The pictures of docs/programs.md: programs.walk in xterm and in Zel, a picture of each
# screen, of which those the page shows are kept in docs/programs/. Run on a display, e.g.
#   tests/platform_qt/run_under_xvfb.sh tests/e2e/programs/screenshots.sh build/tools/screenwalk/zel-screenwalk
set -eu
walker=$1
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../../docs/programs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq -f "line %g of the file, with some text to fill the line out a little" 1 200 >"$work/numbers.txt"
cp "$here/tmux_split.sh" "$here/tmux.conf" "$here/top_one.sh" "$work/"
mkdir -p "$work/xterm" "$work/zel" "$out"
"$walker" --walk "$here/programs.walk" --terminal xterm --dir "$work" --shots "$work/xterm" --out /dev/null
"$walker" --walk "$here/programs.walk" --terminal zel --dir "$work" --shots "$work/zel" --out /dev/null
for screen in vim.4 less.4 dialog.4 dialog.7 tmux.3 top.1; do
  cp "$work/xterm/$screen.png" "$out/$screen-xterm.png"
  cp "$work/zel/$screen.png" "$out/$screen-zel.png"
done
