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
# must write the same pictures, byte for byte. Each run also shows how much of
# the machine's time its host took for other guests (steal), and the pairs
# in which that stayed under 5 % are summed up apart.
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
# The CPU time of the whole machine so far, all of it and what the host took
# for its other guests ("steal"), in ticks: "total steal".
cpu_ticks() { awk '/^cpu / {t = 0; for (i = 2; i <= 9; i++) t += $i; print t, $9}' /proc/stat; }

one=() two=() quiet_one=() quiet_two=()
run() { # JOBS OUT
    local start
    start=$(now)
    "$CLI" batch desc1 "$WORK/table.csv" -o "$1.out" --render --jobs "$2" "${COMMON[@]}" 2>"$WORK/err" \
        || { tail -5 "$WORK/err" >&2; exit 1; }
    echo "$(now) - $start" | bc -l
}
for p in $(seq "$PAIRS"); do
    quiet=1
    for jobs in 1 2; do
        l=$(load)
        rm -rf "$WORK/j$jobs.out"
        read -r total0 steal0 < <(cpu_ticks)
        s=$(run "$WORK/j$jobs" "$jobs")
        read -r total1 steal1 < <(cpu_ticks)
        stolen=$(( 100 * (steal1 - steal0) / (total1 - total0 > 0 ? total1 - total0 : 1) ))
        [ "$stolen" -lt 5 ] || quiet=
        [ "$(ls "$WORK/j$jobs.out"/*.jpg | wc -l)" -eq "$ROWS" ] || { echo "missing pictures" >&2; exit 1; }
        printf 'pair %d, --jobs %d: %6.1f s (%.2f s a row), load average %s, taken by the host %d %%\n' "$p" "$jobs" \
            "$s" "$(echo "$s / $ROWS" | bc -l)" "$l" "$stolen"
        if [ "$jobs" = 1 ]; then one+=("$s"); else two+=("$s"); fi
    done
    if [ -n "$quiet" ]; then quiet_one+=("${one[-1]}"); quiet_two+=("${two[-1]}"); fi
    for f in "$WORK/j1.out"/*.jpg; do
        cmp -s "$f" "$WORK/j2.out/${f##*/}" || { echo "pictures differ: ${f##*/}" >&2; exit 1; }
    done
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
m1=$(median "${one[@]}")
m2=$(median "${two[@]}")
printf 'median --jobs 1: %.1f s, --jobs 2: %.1f s, speed-up %.2f x\n' "$m1" "$m2" "$(echo "$m1 / $m2" | bc -l)"
# On a virtual machine whose host is busy, two jobs have less than two cores
# to run on: the pairs in which the host took under 5 % of the time, apart.
if [ ${#quiet_one[@]} -gt 0 ]; then
    q1=$(median "${quiet_one[@]}")
    q2=$(median "${quiet_two[@]}")
    printf 'pairs with the host quiet (%d of %d): median --jobs 1: %.1f s, --jobs 2: %.1f s, speed-up %.2f x\n' \
        "${#quiet_one[@]}" "$PAIRS" "$q1" "$q2" "$(echo "$q1 / $q2" | bc -l)"
else
    echo "pairs with the host quiet: none of $PAIRS"
fi
