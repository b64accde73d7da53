#!/usr/bin/env bash
# Renders the program's icon from its editable source, resources/icons/tintavo.svg, to the
# 48 × 48 picture with transparency that the program embeds. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
convert -background none tintavo.svg -resize 48x48 PNG32:tintavo-48.png
