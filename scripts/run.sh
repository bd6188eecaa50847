#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Extra arguments go
# to the program, e.g. --work-dir DIR or --settings FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only the programs: the test suite is built by scripts/test.sh.
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} bash scripts/build.sh lanqi lanqi-cli
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
exec ./build/src/app/lanqi "$@"
