#!/usr/bin/env bash
# Configures and builds into ./build (BUILD_TYPE defaults to Debug for quick
# builds). Arguments name the targets to build; none builds everything. ccache
# is used when it is installed (CCACHE_DISABLE=1 turns it off).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" "${launcher[@]}" ${CMAKE_ARGS:-}
ninja -C build "$@"
