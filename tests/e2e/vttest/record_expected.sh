#!/usr/bin/env bash
# Records the screens xterm -ti vt100 shows for vttest.walk into expected.rec, on a virtual
# display of its own. Run from the source tree after a build:
#   tests/platform_qt/run_under_xvfb.sh tests/e2e/vttest/record_expected.sh build/tools/screenwalk/zel-screenwalk
# The screens where Zel is to differ from xterm are in zel_screens.rec, which this leaves alone.
set -eu
walker=$1
here=$(cd "$(dirname "$0")" && pwd)
"$walker" --walk "$here/vttest.walk" --terminal xterm --out "$here/expected.rec"
