#!/usr/bin/env bash
# Renders every icon file of the program from resources/icons/lumera.svg.
#
# The rendered files are committed, so a normal build needs no image tools; run this script again
# after changing the drawing and commit what it writes. It needs rsvg-convert (librsvg2-bin),
# ImageMagick's convert and python3, all installed by tools/setup.sh.
#
# It writes, into resources/icons/:
#   16x16.png 32x32.png 48x48.png 64x64.png 128x128.png 128x128@2x.png   PNG renderings
#   icon.ico     Windows icon with 16, 32, 48 and 256 pixel images
#   icon.icns    macOS icon family with PNG-coded images from 16 to 256 pixels
#   32x32.rgba   the default window icon built into the program: 32 rows of 32 pixels, top row
#                first, 4 bytes per pixel in R, G, B, A order, colour not premultiplied by alpha
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$here/resources/icons"
source_svg="$icons/lumera.svg"

for tool in rsvg-convert convert python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "render_icons: $tool is missing; run tools/setup.sh first" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

render() {
  local size=$1 target=$2
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio "$source_svg" --output "$target"
}

for size in 16 32 48 64 128; do
  render "$size" "$icons/${size}x${size}.png"
done
render 256 "$icons/128x128@2x.png"

# Raw pixels for the built-in window icon. PNG keeps straight (not premultiplied) alpha, and the
# raw RGBA writer copies it unchanged.
convert "$icons/32x32.png" -depth 8 "rgba:$work/32x32.rgba"
rgba_size=$(stat --format=%s "$work/32x32.rgba")
if [ "$rgba_size" -ne 4096 ]; then
  echo "render_icons: the raw window icon has $rgba_size bytes instead of 4096" >&2
  exit 1
fi
mv "$work/32x32.rgba" "$icons/32x32.rgba"

# ImageMagick stores the 256 pixel image as PNG and the smaller ones as bitmaps. Dates are left
# out so that rendering the same drawing twice gives the same file.
convert "$icons/16x16.png" "$icons/32x32.png" "$icons/48x48.png" "$icons/128x128@2x.png" \
  -define png:exclude-chunks=date,time +set date:create +set date:modify \
  "$work/icon.ico"
mv "$work/icon.ico" "$icons/icon.ico"

# ImageMagick cannot write ICNS, but the format is a plain container: the magic "icns" and the
# total length, then one element per image, each a four-letter type, its own length with the
# 8-byte header included, and the image data. All lengths are 32-bit big-endian. Every type
# below takes PNG data as it is.
python3 - "$icons" "$work/icon.icns" <<'PYTHON'
import pathlib
import struct
import sys

icons = pathlib.Path(sys.argv[1])
elements = [
    (b"icp4", "16x16.png"),       # 16 px
    (b"icp5", "32x32.png"),       # 32 px
    (b"ic11", "32x32.png"),       # 16 px at double density
    (b"icp6", "64x64.png"),       # 64 px
    (b"ic12", "64x64.png"),       # 32 px at double density
    (b"ic07", "128x128.png"),     # 128 px
    (b"ic08", "128x128@2x.png"),  # 256 px
]
body = b""
for kind, name in elements:
    data = (icons / name).read_bytes()
    body += kind + struct.pack(">I", len(data) + 8) + data
pathlib.Path(sys.argv[2]).write_bytes(b"icns" + struct.pack(">I", len(body) + 8) + body)
PYTHON
mv "$work/icon.icns" "$icons/icon.icns"

echo "render_icons: wrote the icon files into $icons"
