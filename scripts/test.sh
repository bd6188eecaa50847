#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless; then
# builds it again with the address and undefined-behaviour sanitizers into
# ./build-asan and runs it there (SANITIZE=0 skips that), and runs every fuzz
# target for FUZZ_SECONDS (30 by default; 0 skips them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The suite is built with warnings as errors, as CI builds it.
CMAKE_ARGS="-DLANQI_WERROR=ON ${CMAKE_ARGS:-}" bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 LANG=C.UTF-8
(cd build && ctest --output-on-failure -j "${TEST_JOBS:-2}")
if [ "${SANITIZE:-1}" != 0 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANQI_SANITIZE=ON -DLANQI_WERROR=ON
  ninja -C build-asan
  (cd build-asan && ctest --output-on-failure -j "${TEST_JOBS:-2}")
fi
if [ "${FUZZ_SECONDS:-30}" != 0 ]; then
  bash fuzz/run.sh "${FUZZ_SECONDS:-30}"
fi
