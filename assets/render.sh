#!/usr/bin/env bash
# Renders every picture of the window from its source in src/.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and python3;
# run scripts/setup.sh first if they are missing.
# The rendered files are committed, so building Selvane needs none of this.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$here/src"
cd "$here"

for tool in rsvg-convert convert python3; do
  command -v "$tool" >/dev/null || { echo "render.sh: $tool not found (run scripts/setup.sh)" >&2; exit 1; }
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# PNGs written by ImageMagick carry no time stamps, so re-renders are byte-identical
nodate=(-define png:exclude-chunks=date,time)

# sources made by scripts
python3 "$src/gen_vu_dial.py"
python3 "$src/gen_background.py"

# background: 890 x 548, 24-bit JPEG
rsvg-convert "$src/background.svg" -o "$tmp/background.png"
convert "$tmp/background.png" -background black -flatten -alpha off -strip \
  -type TrueColor -sampling-factor 1x1 -quality 92 background.jpg

# window icon: 32 and 16 px, reduced to 16 colours with hard-edged transparency
rsvg-convert -w 32 -h 32 "$src/ear.svg" -o "$tmp/ear-32.png"
rsvg-convert -w 16 -h 16 "$src/ear-16.svg" -o "$tmp/ear-16.png"
for s in 32 16; do
  convert "$tmp/ear-$s.png" -channel A -threshold 45% +channel -dither None -colors 16 \
    -strip "${nodate[@]}" "PNG8:ear-$s.png"
done

# desktop icon for the hicolor theme: full colour at every size (16 px from
# the simplified drawing); the SVG itself is installed as the scalable icon
for s in 16 22 24 32 48 64 128 256; do
  drawing="$src/ear.svg"
  ((s > 16)) || drawing="$src/ear-16.svg"
  rsvg-convert -w "$s" -h "$s" "$drawing" -o "$tmp/icon.png"
  convert "$tmp/icon.png" -strip "${nodate[@]}" "icons/selvane-$s.png"
done

# plain renders
rsvg-convert "$src/edgewise.svg"   -o edgewise.png
rsvg-convert "$src/vu_dial.svg"    -o vu_dial.png
rsvg-convert "$src/stop_face.svg"  -o stop_face.png
rsvg-convert "$src/about_icon.svg" -o about_icon.png

# both badges from the one badge source; the style sheet uncovers the white window
rsvg-convert "$src/badge.svg" -o badge432.png
rsvg-convert -s "$src/badge_blank.css" "$src/badge.svg" -o badge_blank.png

for f in background.jpg ear-32.png ear-16.png edgewise.png vu_dial.png stop_face.png \
         badge432.png badge_blank.png about_icon.png icons/selvane-*.png; do
  identify -format "%f %wx%h\n" "$f"
done
