#!/usr/bin/env bash
# Renders ROWS rows of 描述一 to JPEG pictures in one `lanqi-cli batch --render`
# run, which keeps one browser for the whole table, and the same rows through
# ROWS single `lanqi-cli render` runs; reports the seconds per row of each.
#
#   bench/batch_bench.sh [ROWS]
#
# LANQI_CLI points at the command (default: build/src/cli/lanqi-cli). The
# shop's asset host is pointed at a closed port on this machine, so no run
# waits on the network for the shop's styles.
set -euo pipefail

ROWS=${1:-100}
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

# One product per row: its name, its text and its first picture's address.
{
    echo 'RichTextBox1(15),RichTextBox11(73),RichTextBox11(53)'
    for i in $(seq "$ROWS"); do
        echo "款式 $i,\"面料舒适, 第 $i 款\",https://img.example.invalid/$i.jpg"
    done
} > "$WORK/table.csv"

now() { date +%s.%N; }

echo "lanqi-cli batch desc1 ($ROWS rows, --render) ..." >&2
start=$(now)
"$CLI" batch desc1 "$WORK/table.csv" -o "$WORK/batch" --render "${COMMON[@]}" 2>"$WORK/batch.err" \
    || { tail -5 "$WORK/batch.err" >&2; exit 1; }
batch=$(echo "$(now) - $start" | bc -l)
pictures=$(ls "$WORK/batch"/*.jpg | wc -l)
[ "$pictures" -eq "$ROWS" ] || { echo "batch wrote $pictures pictures for $ROWS rows" >&2; exit 1; }

echo "lanqi-cli render desc1 ($ROWS single runs on the same rows) ..." >&2
start=$(now)
for i in $(seq "$ROWS"); do
    "$CLI" render desc1 "$WORK/batch/$i-desc1.clc" -o "$WORK/single.jpg" "${COMMON[@]}" 2>"$WORK/single.err" \
        || { tail -5 "$WORK/single.err" >&2; exit 1; }
done
single=$(echo "$(now) - $start" | bc -l)

printf 'batch --render: %d rows in %.1f s, %.3f s per row\n' "$ROWS" "$batch" "$(echo "$batch / $ROWS" | bc -l)"
printf 'single render:  %d runs in %.1f s, %.3f s per row\n' "$ROWS" "$single" "$(echo "$single / $ROWS" | bc -l)"
printf 'speed-up: %.1f x\n' "$(echo "$single / $batch" | bc -l)"
