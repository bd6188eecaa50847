#!/usr/bin/env bash
# The test command: installs what is missing, builds ./build with warnings as
# errors (as CI builds it) and runs the whole suite headless, the Debian
# package's test among it. The full check, scripts/check-deep.sh, adds the
# sanitizer build and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
CMAKE_ARGS="-DLANQI_WERROR=ON ${CMAKE_ARGS:-}" bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 LANG=C.UTF-8
cd build && ctest --output-on-failure -j "${TEST_JOBS:-2}"
