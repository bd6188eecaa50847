#!/usr/bin/env bash
# Renders ROWS rows of 描述一 with `lanqi-cli batch --render` in one browser
# (--jobs 1) and in two at once (--jobs 2), PAIRS times each, alternating, so
# that a change in the machine's load falls on both alike; reports each run,
# the medians and the speed-up of two jobs, with the load average before each
# run.
#
#   bench/batch_jobs_bench.sh [ROWS] [PAIRS]     (default 100 rows, 2 pairs)
#
# LANQI_CLI points at the command (default: build/src/cli/lanqi-cli). Every
# picture of the page is a file on this machine and the shop's asset host is a
# closed port here, so no run waits on the network. The two runs of a pair
# must write the same pictures, byte for byte.
set -euo pipefail

ROWS=${1:-100}
PAIRS=${2:-2}
CLI=${LANQI_CLI:-build/src/cli/lanqi-cli}
[ -x "$CLI" ] || { echo "lanqi-cli not found at $CLI (set LANQI_CLI)" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking}
export LANG=${LANG:-C.UTF-8}

printf '[preview]\nassetHost=http://127.0.0.1:9\n' > "$WORK/settings.ini"
COMMON=(--settings "$WORK/settings.ini" --work-dir "$WORK/work")

# One local picture for every row, so the pages differ only in their texts.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect width="400" height="300" fill="#3a7"/></svg>' \
    > "$WORK/p.svg"
{
    echo 'RichTextBox1(15),RichTextBox11(73),RichTextBox11(53),RichTextBox11(54)'
    for i in $(seq "$ROWS"); do
        echo "款式 $i,\"面料舒适, 第 $i 款\",$WORK/p.svg,$WORK/p.svg"
    done
} > "$WORK/table.csv"

now() { date +%s.%N; }
load() { cut -d' ' -f1 /proc/loadavg; }

declare -a one two
run() { # JOBS OUT
    local start
    start=$(now)
    "$CLI" batch desc1 "$WORK/table.csv" -o "$1.out" --render --jobs "$2" "${COMMON[@]}" 2>"$WORK/err" \
        || { tail -5 "$WORK/err" >&2; exit 1; }
    echo "$(now) - $start" | bc -l
}
for p in $(seq "$PAIRS"); do
    for jobs in 1 2; do
        l=$(load)
        rm -rf "$WORK/j$jobs.out"
        s=$(run "$WORK/j$jobs" "$jobs")
        [ "$(ls "$WORK/j$jobs.out"/*.jpg | wc -l)" -eq "$ROWS" ] || { echo "missing pictures" >&2; exit 1; }
        printf 'pair %d, --jobs %d: %6.1f s (%.2f s a row), load average %s\n' "$p" "$jobs" "$s" \
            "$(echo "$s / $ROWS" | bc -l)" "$l"
        if [ "$jobs" = 1 ]; then one+=("$s"); else two+=("$s"); fi
    done
    for f in "$WORK/j1.out"/*.jpg; do
        cmp -s "$f" "$WORK/j2.out/${f##*/}" || { echo "pictures differ: ${f##*/}" >&2; exit 1; }
    done
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
m1=$(median "${one[@]}")
m2=$(median "${two[@]}")
printf 'median --jobs 1: %.1f s, --jobs 2: %.1f s, speed-up %.2f x\n' "$m1" "$m2" "$(echo "$m1 / $m2" | bc -l)"
