#!/usr/bin/env bash
# Peak memory of a tall render: 描述一 made about HEIGHT pixels tall (a block
# in its first text), rendered to a JPEG with `lanqi-cli render`, RUNS times.
#
#   bench/render_tall_bench.sh [HEIGHT] [RUNS]
#
# LANQI_CLI points at the command (default: build/src/cli/lanqi-cli). Every
# picture is a local file and the shop's host a closed loopback port, so
# nothing leaves the machine. Peak memory is given twice: the largest single
# process (the larger of what /usr/bin/time -v reports and each process's own
# peak, sampled), and the whole process tree (the browser's helper processes
# included) sampled every 20 ms.
set -euo pipefail

HEIGHT=${1:-30000}
RUNS=${2:-3}
CLI=${LANQI_CLI:-build/src/cli/lanqi-cli}
[ -x "$CLI" ] || { echo "lanqi-cli not found at $CLI (set LANQI_CLI)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking}

printf '[preview]\nassetHost=http://127.0.0.1:9\n' > "$WORK/lanqi.ini"
COMMON=(--settings "$WORK/lanqi.ini" --work-dir "$WORK/work")

# A small picture for every picture address of the module.
python3 - "$WORK/sample.bmp" <<'EOF'
import struct, sys
w, h = 64, 48
row = bytes([0xCC, 0x99, 0x33]) * w  # BGR
size = 54 + len(row) * h
with open(sys.argv[1], 'wb') as f:
    f.write(b'BM' + struct.pack('<IHHI', size, 0, 0, 54))
    f.write(struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(row) * h, 2835, 2835, 0, 0))
    f.write(row * h)
EOF

jpeg_height() {
    python3 - "$1" <<'EOF'
import struct, sys
d = open(sys.argv[1], 'rb').read()
i = 2
while i < len(d):
    marker, length = d[i + 1], struct.unpack('>H', d[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2):
        print(struct.unpack('>H', d[i + 5:i + 7])[0]); break
    i += 2 + length
EOF
}

# data_file FIRST_TEXT: the module's defaults, pictures local, first text replaced.
# The data file is GB18030 with CR LF line ends; the replacements are ASCII.
data_file() {
    "$CLI" export desc1 -o "$WORK/defaults.clc" "${COMMON[@]}" 2>/dev/null
    python3 - "$WORK/defaults.clc" "$WORK/desc1.clc" "$WORK/sample.bmp" "$1" <<'EOF'
import sys
lines = open(sys.argv[1], 'rb').read().split(b'\r\n')
out = [sys.argv[3].encode() if l.startswith(b'http') else l for l in lines]
if sys.argv[4]:
    out[0] = sys.argv[4].encode()
open(sys.argv[2], 'wb').write(b'\r\n'.join(out))
EOF
}

. "$(dirname "$0")/common.sh"

# The page's own height decides the block's.
data_file ""
"$CLI" render desc1 "$WORK/desc1.clc" -o "$WORK/base.jpg" "${COMMON[@]}" 2>/dev/null
BASE=$(jpeg_height "$WORK/base.jpg")
data_file "<div style=\"height:$((HEIGHT - BASE))px;background:#3366cc\"></div>"

echo "lanqi-cli render desc1 at about $HEIGHT pixels ($RUNS runs) ..." >&2
for i in $(seq "$RUNS"); do
    start=$(date +%s.%N)
    /usr/bin/time -v -o "$WORK/time.txt" "$CLI" render desc1 "$WORK/desc1.clc" -o "$WORK/tall.jpg" "${COMMON[@]}" \
        >/dev/null 2>"$WORK/err.txt" &
    pid=$!
    peak=0
    rss=0
    while kill -0 "$pid" 2>/dev/null; do
        now=$(tree_rss "$pid")
        if [ "$now" -gt "$peak" ]; then peak=$now; fi
        now=$(tree_max_hwm "$pid")
        if [ "$now" -gt "$rss" ]; then rss=$now; fi
        sleep 0.02
    done
    wait "$pid" || { echo "render failed:" >&2; tail -5 "$WORK/err.txt" >&2; exit 1; }
    end=$(date +%s.%N)
    now=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt")
    if [ "$now" -gt "$rss" ]; then rss=$now; fi
    printf 'run %d: %.1f s, picture 752 x %s, peak RSS %d MB (largest process), %d MB (process tree)\n' \
        "$i" "$(echo "$end - $start" | bc -l)" "$(jpeg_height "$WORK/tall.jpg")" $((rss / 1024)) $((peak / 1024))
done
