#!/usr/bin/env bash
# Installs what is missing, builds the program and zelsend (only what they need:
# scripts/test.sh builds the tests, benchmarks and tools) and starts Zel in the user's
# working folder, where its settings file ZelDeflt.zel and the files it writes (keep.fil,
# Print.fil, ZelDump, ...) stay.
#   scripts/run.sh [--folder DIR] [ZEL ARGUMENTS...]
# The folder is DIR (taken from the folder run.sh is started in), or else the zel folder of
# the user's data directory ($XDG_DATA_HOME/zel, by default ~/.local/share/zel): the folder a
# start from the desktop works in. Zel makes it on the first start (zel --folder DIR, zel
# --desktop), with a copy of the examples. File names among the arguments are taken in that
# folder, unless they are full paths.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
folder=(--desktop)
case "${1:-}" in
  --folder)
    [ $# -ge 2 ] || { echo "usage: scripts/run.sh [--folder DIR] [zel arguments]" >&2; exit 2; }
    folder=(--folder "$(realpath -m -- "$2")")
    shift 2
    ;;
  --folder=*)
    folder=(--folder "$(realpath -m -- "${1#--folder=}")")
    shift
    ;;
esac
(cd "$repo" && scripts/setup.sh && scripts/build.sh zel zelsend)
exec "$repo/build/zel" "${folder[@]}" "$@"
