#!/usr/bin/env bash
# The full check, after scripts/test.sh: builds the programs and the suite
# again with the address and undefined-behaviour sanitizers into ./build-asan
# and runs the suite there (SANITIZE=0 skips that), then runs every fuzz
# target for FUZZ_SECONDS (30 by default; 0 skips them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 LANG=C.UTF-8
if [ "${SANITIZE:-1}" != 0 ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANQI_SANITIZE=ON -DLANQI_WERROR=ON "${launcher[@]}"
  ninja -C build-asan
  (cd build-asan && ctest --output-on-failure -j "${TEST_JOBS:-2}")
fi
if [ "${FUZZ_SECONDS:-30}" != 0 ]; then
  bash fuzz/run.sh "${FUZZ_SECONDS:-30}"
fi
