#!/usr/bin/env bash
# Makes the committed PNG sizes and the Windows icon from the SVG beside this
# script. Needs rsvg-convert (Debian: librsvg2-bin) and python3; run it again
# after changing the SVG and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")"
name=com.lanqi_soft.Lanqi
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$name.svg" -o "hicolor/${size}x${size}/apps/$name.png"
done
# An .ico may hold PNG images as they are (Windows Vista and later read them):
# a six-byte header, a sixteen-byte entry per image, then the images.
python3 - "$name" <<'PY'
import struct, sys
name = sys.argv[1]
sizes = [16, 24, 32, 48, 256]
images = [open(f"hicolor/{s}x{s}/apps/{name}.png", "rb").read() for s in sizes]
out = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for s, data in zip(sizes, images):
    side = 0 if s == 256 else s  # 0 stands for 256
    out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open("lanqi.ico", "wb").write(out + b"".join(images))
PY
