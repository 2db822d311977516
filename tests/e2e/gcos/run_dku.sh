#!/usr/bin/env bash
# The DKU7102 against the GCOS demo host in Zel's real window (run under
# tests/platform_qt/run_under_xvfb.sh): the walk of dku.walk is typed into the window through
# the X server and every screen is compared with dku_expected.rec. The screens Zel showed are
# left in dku_shown.rec in the working directory.
set -u
walker=$1
gcoshost=$2
here=$(cd "$(dirname "$0")" && pwd)
PATH="$(dirname "$gcoshost"):$PATH" exec "$walker" --walk "$here/dku.walk" --terminal zel \
  --type 4 --expect "$here/dku_expected.rec" --out dku_shown.rec
