#!/usr/bin/env bash
# Times TOP9's preview from the click on "预览效果" to the loaded page, with its
# defaults and the local shop runtime, in the real main window (headless).
#
#   bench/preview_bench.sh [RUNS] [remote]
#
# "remote" asks the (blocked) asset host for the shop's files instead, which is
# how an offline preview went before the local runtime.
#
# BUILD points at the build folder (default: build); the bench program is built
# there when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${1:-20}
BUILD=${BUILD:-build}
[ -f "$BUILD/build.ninja" ] || { echo "no build folder at $BUILD (set BUILD)" >&2; exit 2; }
ninja -C "$BUILD" preview_bench >/dev/null

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking}
export LANG=${LANG:-C.UTF-8}

"$BUILD/bench/preview_bench" "$RUNS" "${2:-}" 2>/dev/null
