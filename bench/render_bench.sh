#!/usr/bin/env bash
# Renders 描述一 with its defaults to a JPEG several times through
# `lanqi-cli render` and reports the median wall time and the peak memory;
# then takes the same page with Debian's headless Chromium for comparison.
#
#   bench/render_bench.sh [RUNS]
#
# LANQI_CLI points at the command (default: build/src/cli/lanqi-cli). Chromium
# is installed with apt-get when it is missing. Peak memory is given twice:
# the largest single process as /usr/bin/time -v reports it, and the whole
# process tree (browser helpers included) sampled every 20 ms.
set -euo pipefail

RUNS=${1:-5}
CLI=${LANQI_CLI:-build/src/cli/lanqi-cli}
[ -x "$CLI" ] || { echo "lanqi-cli not found at $CLI (set LANQI_CLI)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

if ! command -v chromium >/dev/null 2>&1; then
    echo "installing chromium ..." >&2
    apt-get install -y chromium >/dev/null || { apt-get update >/dev/null && apt-get install -y chromium >/dev/null; }
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Both browsers run without a display and, when root, without their sandbox.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking}
CHROMIUM_FLAGS=(--headless --disable-gpu --no-sandbox --disable-background-networking --disable-extensions
                --disable-sync --no-first-run --hide-scrollbars --mute-audio)

. "$(dirname "$0")/common.sh"

# run LABEL COMMAND...: one timed run; appends "seconds max_rss_kB tree_peak_kB" to $WORK/LABEL.
run() {
    local label=$1; shift
    local start end peak=0 now pid
    start=$(date +%s.%N)
    /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/err.txt" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        now=$(tree_rss "$pid")
        if [ "$now" -gt "$peak" ]; then peak=$now; fi
        sleep 0.02
    done
    wait "$pid" || { echo "$label failed:" >&2; tail -5 "$WORK/err.txt" >&2; exit 1; }
    end=$(date +%s.%N)
    local rss
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt")
    echo "$(echo "$end - $start" | bc -l) $rss $peak" >> "$WORK/$label"
}

report() {
    local label=$1
    sort -n "$WORK/$label" | awk -v label="$label" '
        { t[NR] = $1; if ($2 > rss) rss = $2; if ($3 > tree) tree = $3 }
        END {
            m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "%-22s runs %d  median %.2f s  (min %.2f, max %.2f)  peak RSS %.0f MB (largest process), %.0f MB (process tree)\n",
                   label, NR, m, t[1], t[NR], rss / 1024, tree / 1024
        }'
}

echo "lanqi-cli render desc1 ($RUNS runs) ..." >&2
for i in $(seq "$RUNS"); do
    run lanqi-cli "$CLI" render desc1 -o "$WORK/desc1.jpg" --work-dir "$WORK/work"
done
# Chromium takes the page at the size lanqi-cli found for it.
read -r WIDTH HEIGHT < <(python3 - "$WORK/desc1.jpg" <<'EOF'
import struct, sys
d = open(sys.argv[1], 'rb').read()
i = 2
while i < len(d):
    marker, length = d[i + 1], struct.unpack('>H', d[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2):
        height, width = struct.unpack('>HH', d[i + 5:i + 9])
        print(width, height); break
    i += 2 + length
EOF
)

# The same render page: the preview page with the body's border and scroll bars hidden.
"$CLI" preview desc1 -o "$WORK/page.htm" --work-dir "$WORK/work"
sed -i 's|<!DOCTYPE html>|<style>BODY{ border:0px; overflow:hidden; }</style><!DOCTYPE html>|g' "$WORK/page.htm"

echo "chromium --headless --screenshot at 752x$HEIGHT ($RUNS runs) ..." >&2
for i in $(seq "$RUNS"); do
    run chromium chromium "${CHROMIUM_FLAGS[@]}" --user-data-dir="$WORK/profile" \
        --window-size=752,"$HEIGHT" --screenshot="$WORK/chromium.png" "file://$WORK/page.htm"
done

echo "picture: $WIDTH x $HEIGHT pixels"
report lanqi-cli
report chromium
