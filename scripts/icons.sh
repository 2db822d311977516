#!/usr/bin/env bash
# Draws the program icon's PNG sizes from its SVG (data/icons/hicolor/scalable/apps/zel.svg)
# into data/icons/hicolor/NxN/apps/zel.png; run it after changing the SVG and commit both.
# Needs rsvg-convert (Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons/hicolor"
for size in 16 32 48 64 128 256; do
  mkdir -p "${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" scalable/apps/zel.svg -o "${size}x${size}/apps/zel.png"
done
