#!/usr/bin/env bash
# Configures and builds into ./build (BUILD_TYPE defaults to Debug for quick
# builds). Arguments name the targets to build; none builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" ${CMAKE_ARGS:-}
ninja -C build "$@"
