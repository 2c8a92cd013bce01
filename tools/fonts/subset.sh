#!/usr/bin/env bash
# Writes the icon fonts the application embeds: Material Icons cut down to the
# glyphs base/theme.h names (and the one the asset generator draws), so that
# registering them and loading their faces at start-up is cheap.
#   tools/fonts/subset.sh              (needs python3-fonttools)
set -euo pipefail
cd "$(dirname "$0")/../.."
glyphs=$(grep -o 'glyph(0x[0-9a-fA-F]*)' base/theme.h | sed 's/glyph(0x\(.*\))/U+\1/' | sort -u)
# The information picture's glyph, drawn by tools/assetgen.
glyphs="$glyphs U+e88e"
unicodes=$(echo $glyphs | tr ' ' ',')
for font in MaterialIcons-Regular MaterialIconsOutlined-Regular; do
    python3 -m fontTools.subset "tools/fonts/$font.ttf" --unicodes="$unicodes" \
        --layout-features='' --name-IDs='*' --name-languages='*' --notdef-outline \
        --output-file="assets/fonts/$font.ttf"
    echo "assets/fonts/$font.ttf: $(stat -c %s "assets/fonts/$font.ttf") bytes"
done
