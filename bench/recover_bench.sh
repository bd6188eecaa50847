#!/usr/bin/env bash
# Times "从代码恢复" with hostile code over every module that has a data file
# (see recover_bench.cpp for the inputs), in CPU time per megabyte.
#
#   bench/recover_bench.sh [MEGABYTES] [MODULE...]
#
# BUILD points at the build folder (default: build); the bench program is built
# there when missing. The program as scripts/run.sh builds it is RelWithDebInfo:
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANQI_BUILD_TESTS=OFF
#   BUILD=build-rel bench/recover_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
[ -f "$BUILD/build.ninja" ] || { echo "no build folder at $BUILD (set BUILD)" >&2; exit 2; }
ninja -C "$BUILD" recover_bench >/dev/null

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export LANG=${LANG:-C.UTF-8}
"$BUILD/bench/recover_bench" "$@"
