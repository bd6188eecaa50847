#!/usr/bin/env bash
# Configures and builds into ./build (BUILD_TYPE defaults to Debug for quick builds).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" "$@"
ninja -C build
