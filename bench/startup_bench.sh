#!/usr/bin/env bash
# Start-up of the program against a bare Qt WebEngine window with one tab: the
# time from launching the process to the first paint of its main window, both
# measured in one run, interleaved, so that the machine's load falls on both
# alike. Prints each median and their ratio (the target: at most 1.3).
#
#   bench/startup_bench.sh [RUNS]
#
# BUILD points at the build folder (default: build); the bench program is built
# there when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${1:-15}
BUILD=${BUILD:-build}
[ -f "$BUILD/build.ninja" ] || { echo "no build folder at $BUILD (set BUILD)" >&2; exit 2; }
ninja -C "$BUILD" startup_bench >/dev/null

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking}
export LANG=${LANG:-C.UTF-8}

bare=() lanqi=()
# One unmeasured run of each fills the file cache.
"$BUILD/bench/startup_bench" bare "$(date +%s%N)" >/dev/null 2>&1
"$BUILD/bench/startup_bench" lanqi "$(date +%s%N)" >/dev/null 2>&1
for ((i = 0; i < RUNS; i++)); do
  bare+=("$("$BUILD/bench/startup_bench" bare "$(date +%s%N)" 2>/dev/null)")
  lanqi+=("$("$BUILD/bench/startup_bench" lanqi "$(date +%s%N)" 2>/dev/null)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
mb=$(median "${bare[@]}")
ml=$(median "${lanqi[@]}")
echo "runs: $RUNS each, load average $(cut -d' ' -f1 /proc/loadavg)"
echo "bare WebEngine window: median ${mb} ms (${bare[*]})"
echo "lanqi main window:     median ${ml} ms (${lanqi[*]})"
awk -v l="$ml" -v b="$mb" 'BEGIN {printf "ratio: %.2f (target at most 1.30)\n", l / b}'
