#!/usr/bin/env bash
# Times live preview for TOP9 and 描述一 in the real main window (headless):
# the click on "预览效果" to the loaded page, and the end of a typing pause to
# the page loaded and painted again at its scroll position, in the same run;
# then watches a few refreshes for blank frames and lost scroll positions.
#
#   bench/live_preview_bench.sh [RUNS]
#
# BUILD points at the build folder (default: build); the bench program is built
# there when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${1:-20}
BUILD=${BUILD:-build}
[ -f "$BUILD/build.ninja" ] || { echo "no build folder at $BUILD (set BUILD)" >&2; exit 2; }
ninja -C "$BUILD" live_preview_bench >/dev/null

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking}
export LANG=${LANG:-C.UTF-8}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/bench/live_preview_bench" "$RUNS" 2>/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
