#!/usr/bin/env bash
# Installs what is missing, builds the program and zelsend (only what they need:
# scripts/test.sh builds the tests, benchmarks and tools) and starts Zel in the user's
# working folder, where its settings file ZelDeflt.zel and the files it writes (keep.fil,
# Print.fil, ZelDump, ...) stay.
#   scripts/run.sh [--folder DIR] [ZEL ARGUMENTS...]
# The folder is DIR, or else the zel folder of the user's data directory
# ($XDG_DATA_HOME/zel, by default ~/.local/share/zel), made on the first start. File names
# among the arguments are taken in that folder, unless they are full paths.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
folder=
case "${1:-}" in
  --folder)
    [ $# -ge 2 ] || { echo "usage: scripts/run.sh [--folder DIR] [zel arguments]" >&2; exit 2; }
    folder=$2
    shift 2
    ;;
  --folder=*)
    folder=${1#--folder=}
    shift
    ;;
esac
if [ -z "$folder" ]; then
  # A relative XDG_DATA_HOME is no data directory (the XDG rule): the default is taken then.
  data=${XDG_DATA_HOME:-}
  [ "${data#/}" != "$data" ] || data=$HOME/.local/share
  folder=$data/zel
fi
cd "$repo"
scripts/setup.sh
scripts/build.sh zel zelsend
mkdir -p "$folder"
cd "$folder"
exec "$repo/build/zel" "$@"
