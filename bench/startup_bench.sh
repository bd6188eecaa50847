#!/usr/bin/env bash
# Start-up of the program against a bare Qt WebEngine window with one tab,
# both measured in one run, in alternating pairs, so that the machine's load
# falls on both alike:
#   - the time from launching the process to the first paint of its main
#     window (RUNS pairs; the target: the program at most 0.6 times the bare
#     window);
#   - the memory of the whole process tree (proportional set size, helper
#     processes included) 8 s after the launch, when the browsers have started
#     and loaded (MEMORY_RUNS pairs; the target: at most 1.1 times).
#
#   bench/startup_bench.sh [RUNS] [MEMORY_RUNS]
#
# BUILD points at the build folder (default: build); the bench program is built
# there when missing. PREFIX goes in front of both commands: PREFIX='chrt -r 10'
# (as root) runs them at real-time priority, so that on a machine busy with
# other work the figures are those of an idle one.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${1:-15}
MEMORY_RUNS=${2:-3}
BUILD=${BUILD:-build}
PREFIX=${PREFIX:-}
[ -f "$BUILD/build.ninja" ] || { echo "no build folder at $BUILD (set BUILD)" >&2; exit 2; }
ninja -C "$BUILD" startup_bench >/dev/null
# The program's window comes from a bench program linked as the program is,
# where the build has one (see startup_bench.cpp).
ninja -C "$BUILD" -t targets all | grep -q '^startup_bench_window:' && ninja -C "$BUILD" startup_bench_window >/dev/null
. bench/common.sh

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking}
export LANG=${LANG:-C.UTF-8}
BENCH="$BUILD/bench/startup_bench"
WINDOW_BENCH=$BENCH
[ -x "$BUILD/bench/startup_bench_window" ] && WINDOW_BENCH="$BUILD/bench/startup_bench_window"
# bench KIND: the bench program for that kind.
bench() { if [ "$1" = bare ]; then echo "$BENCH"; else echo "$WINDOW_BENCH"; fi; }

# first_paint KIND: milliseconds from launch to the first paint.
first_paint() { $PREFIX "$(bench "$1")" "$1" "$(date +%s%N)" 2>/dev/null; }

# memory KIND: the process tree's PSS in kB, 8 s after launch.
memory() {
    local launch pid pause
    launch=$(date +%s%N)
    $PREFIX "$(bench "$1")" "$1" "$launch" 10000 >/dev/null 2>&1 &
    pid=$!
    pause=$(echo "8 - ($(date +%s%N) - $launch) / 1000000000" | bc -l)
    case $pause in -*) ;; *) sleep "$pause" ;; esac
    tree_pss "$pid"
    wait "$pid" || true
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

bare=() lanqi=()
# One unmeasured run of each fills the file cache.
first_paint bare >/dev/null
first_paint lanqi >/dev/null
for ((i = 0; i < RUNS; i++)); do
    bare+=("$(first_paint bare)")
    lanqi+=("$(first_paint lanqi)")
done
bare_mb=() lanqi_mb=()
for ((i = 0; i < MEMORY_RUNS; i++)); do
    bare_mb+=("$(( $(memory bare) / 1024 ))")
    lanqi_mb+=("$(( $(memory lanqi) / 1024 ))")
done

mb=$(median "${bare[@]}")
ml=$(median "${lanqi[@]}")
echo "runs: $RUNS pairs for time, $MEMORY_RUNS for memory; load average $(cut -d' ' -f1-3 /proc/loadavg); prefix ${PREFIX:-none}"
echo "first paint, bare WebEngine window: median ${mb} ms (${bare[*]})"
echo "first paint, lanqi main window:     median ${ml} ms (${lanqi[*]})"
awk -v l="$ml" -v b="$mb" 'BEGIN {printf "ratio: %.2f (target at most 0.60)\n", l / b}'
pb=$(median "${bare_mb[@]}")
pl=$(median "${lanqi_mb[@]}")
echo "PSS of the process tree 8 s after launch, bare: median ${pb} MB (${bare_mb[*]})"
echo "PSS of the process tree 8 s after launch, lanqi: median ${pl} MB (${lanqi_mb[*]})"
awk -v l="$pl" -v b="$pb" 'BEGIN {printf "ratio: %.2f (target at most 1.10)\n", l / b}'
