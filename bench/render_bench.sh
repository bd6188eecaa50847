#!/usr/bin/env bash
# Renders 描述一 to a JPEG through `lanqi-cli render` and takes the same page
# with Debian's headless Chromium, in alternating pairs, so that the machine's
# load falls on both alike. Both get the same local files: the pictures are
# files on this machine (of the sample pictures' sizes), and Chromium is given
# the shop's style sheets and widget script as files, exactly as the program
# serves them from its own runtime; neither waits on a host it cannot reach.
# A third run per round renders the start values, whose sample pictures the
# program draws itself, to show what those cost.
#
#   bench/render_bench.sh [RUNS]
#
# LANQI_CLI points at the command (default: build/src/cli/lanqi-cli). PREFIX
# goes in front of every contender's command: PREFIX='chrt -r 10' (as root)
# runs them at real-time priority, so that on a machine busy with other work
# the figures are those of an idle one. KEEP=DIR keeps the files of the run.
# Chromium is installed with apt-get when it is missing, without the packages it
# only recommends (xdg-open among them, which changes how the program opens web
# addresses on this machine); remove it after the bench. Peak memory is given
# twice, from one more run of each after the timed ones: the largest single
# process (the larger of what /usr/bin/time -v reports and each process's own
# peak, sampled), and the whole process tree (browser helpers included)
# sampled every 20 ms.
set -euo pipefail

RUNS=${1:-5}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CLI=${LANQI_CLI:-build/src/cli/lanqi-cli}
PREFIX=${PREFIX:-}
[ -x "$CLI" ] || { echo "lanqi-cli not found at $CLI (set LANQI_CLI)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

if ! command -v chromium >/dev/null 2>&1; then
    echo "installing chromium ..." >&2
    apt-get install -y --no-install-recommends chromium >/dev/null ||
        { apt-get update >/dev/null && apt-get install -y --no-install-recommends chromium >/dev/null; }
fi

if [ -n "${KEEP:-}" ]; then
    WORK=$KEEP
    mkdir -p "$WORK"
else
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
fi

# Both browsers run without a display and, when root, without their sandbox.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
CHROMIUM_FLAGS=(--headless --disable-gpu --no-sandbox --disable-background-networking --disable-extensions
                --disable-sync --no-first-run --hide-scrollbars --mute-audio --allow-file-access-from-files)

. "$(dirname "$0")/common.sh"

# The start values with every sample picture replaced by a file of its size,
# and the page Chromium gets: the render page of that form, its shop files
# turned into local files as the program's runtime answers them.
"$CLI" export desc1 -o "$WORK/start.clc" --work-dir "$WORK/work"
python3 - "$WORK" <<'EOF'
import os, re, struct, sys, zlib
work = sys.argv[1]

def png(path, w, h, rgb):
    row = b'\0' + bytes(rgb) * w
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(row * h)) + chunk(b'IEND', b''))

lines = open(os.path.join(work, 'start.clc'), 'rb').read().decode('gb18030').split('\r\n')
for i, line in enumerate(lines):
    m = re.match(r'https?://.*/(\d+)x(\d+)/(\d+)\.jpg$', line)
    if m:
        w, h, n = int(m.group(1)), int(m.group(2)), int(m.group(3))
        path = os.path.join(work, 'picture-%d.png' % n)
        png(path, w, h, (0x40 + n * 3 % 0x80, 0x90, 0xB0))
        lines[i] = path
open(os.path.join(work, 'local.clc'), 'wb').write('\r\n'.join(lines).encode('gb18030'))
EOF
"$CLI" preview desc1 "$WORK/local.clc" -o "$WORK/page.htm" --work-dir "$WORK/work"
python3 - "$WORK" "$ROOT/templates/runtime" <<'EOF'
import os, re, sys
work, runtime = sys.argv[1], sys.argv[2]
# What the runtime answers for a file name of the asset host (render/shop_runtime.cpp).
served = {'global-min.css': ['base.css'], 'layout-min.css': ['shop.css'], 'seed-min.js': ['kit.js', 'widgets.js']}
page = open(os.path.join(work, 'page.htm'), 'rb').read().decode('gb18030')
count = [0]
def local(m):
    url = m.group(0)
    path, _, query = url.partition('?')
    names = [path.rstrip('/') + '/' + part for part in query[1:].split(',')] if query.startswith('?') else [path]
    body = b''
    for name in names:
        for f in served.get(name.rsplit('/', 1)[-1], []):
            body += open(os.path.join(runtime, f), 'rb').read() + b'\n'
    count[0] += 1
    out = os.path.join(work, 'asset-%d%s' % (count[0], os.path.splitext(names[0])[1]))
    open(out, 'wb').write(body)
    return 'file://' + out
page = re.sub(r'https://g\.alicdn\.com/[^"\'\s<>]+', local, page)
# The render page: the preview page with the body's border and scroll bars hidden.
page = page.replace('<!DOCTYPE html>', '<style>BODY{ border:0px; overflow:hidden; }</style><!DOCTYPE html>')
left = sorted(set(u for u in re.findall(r'https?://[^"\'\s<>()]+', page) if u != 'https://g.alicdn.com'))
if left:
    sys.exit('addresses left in the page: %s' % left)
open(os.path.join(work, 'page.htm'), 'wb').write(page.encode('gb18030'))
EOF

# timed LABEL COMMAND...: one run, timed alone; appends its seconds to $WORK/LABEL.
timed() {
    local label=$1; shift
    local start end
    # Each run starts once the previous one, its helpers and copies included,
    # has wholly ended.
    settle "$WORK" '^/usr/lib/chromium/'
    start=$(date +%s.%N)
    $PREFIX "$@" >/dev/null 2>"$WORK/err.txt" || { echo "$label failed:" >&2; tail -5 "$WORK/err.txt" >&2; exit 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l >> "$WORK/$label"
}

# measured LABEL COMMAND...: one more run for memory (the sampling would
# disturb the timing): "max_rss_kB tree_peak_kB" to $WORK/LABEL.memory.
measured() {
    local label=$1; shift
    local peak=0 largest=0 now pid
    settle "$WORK" '^/usr/lib/chromium/'
    $PREFIX /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/err.txt" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        now=$(tree_rss "$pid")
        if [ "$now" -gt "$peak" ]; then peak=$now; fi
        now=$(tree_max_hwm "$pid")
        if [ "$now" -gt "$largest" ]; then largest=$now; fi
        sleep 0.02
    done
    wait "$pid" || { echo "$label failed:" >&2; tail -5 "$WORK/err.txt" >&2; exit 1; }
    now=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt")
    if [ "$now" -gt "$largest" ]; then largest=$now; fi
    echo "$largest $peak" > "$WORK/$label.memory"
}

median() { sort -n "$WORK/$1" | awk '{t[NR] = $1} END {print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2}'; }

report() {
    local label=$1
    read -r rss tree < "$WORK/$label.memory"
    sort -n "$WORK/$label" | awk -v label="$label" -v rss="$rss" -v tree="$tree" '
        { t[NR] = $1 }
        END {
            m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "%-24s runs %d  median %.2f s  (min %.2f, max %.2f)  peak RSS %.0f MB (largest process), %.0f MB (process tree)\n",
                   label, NR, m, t[1], t[NR], rss / 1024, tree / 1024
        }'
}

# Chromium takes the page at the size lanqi-cli finds for it.
"$CLI" render desc1 "$WORK/local.clc" -o "$WORK/desc1.jpg" --work-dir "$WORK/work"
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

LANQI_LOCAL=("$CLI" render desc1 "$WORK/local.clc" -o "$WORK/desc1.jpg" --work-dir "$WORK/work")
CHROMIUM=(chromium "${CHROMIUM_FLAGS[@]}" --user-data-dir="$WORK/profile" --window-size=752,"$HEIGHT"
          --screenshot="$WORK/chromium.png" "file://$WORK/page.htm")
LANQI_START=("$CLI" render desc1 -o "$WORK/start.jpg" --work-dir "$WORK/work")
echo "$RUNS rounds of: lanqi-cli render (local pictures), chromium --screenshot (the same page), lanqi-cli render (start values, drawn samples) ..." >&2
for i in $(seq "$RUNS"); do
    timed lanqi-cli "${LANQI_LOCAL[@]}"
    timed chromium "${CHROMIUM[@]}"
    timed start-values "${LANQI_START[@]}"
done
measured lanqi-cli "${LANQI_LOCAL[@]}"
measured chromium "${CHROMIUM[@]}"
measured start-values "${LANQI_START[@]}"

echo "picture: $WIDTH x $HEIGHT pixels; load average $(cut -d' ' -f1-3 /proc/loadavg); prefix ${PREFIX:-none}"
report lanqi-cli
report chromium
report start-values
awk -v l="$(median lanqi-cli)" -v c="$(median chromium)" 'BEGIN {printf "ratio lanqi-cli / chromium: %.2f (target at most 0.25)\n", l / c}'
