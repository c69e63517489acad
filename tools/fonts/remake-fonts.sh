#!/usr/bin/env bash
# Remakes the interface fonts in Resources/Fonts from the npm package
# @fontsource/montserrat 5.3.0 (latin subset, weights 400 and 700, WOFF):
# converts both to TrueType and renames the bold file's family to
# "Montserrat Bold", the name the style sheets ask for. Needs npm and the
# Debian package python3-fonttools. The build never runs this: it uses the
# committed files.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$ROOT/Resources/Fonts
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

(cd "$WORK" && npm pack --silent @fontsource/montserrat@5.3.0 >/dev/null && tar xzf fontsource-montserrat-5.3.0.tgz)
FILES=$WORK/package/files
mkdir -p "$OUT"

/usr/bin/python3 - "$FILES" "$OUT" <<'PY'
import sys
from fontTools.ttLib import TTFont

files, out = sys.argv[1], sys.argv[2]

def convert(source, target, family=None):
    # Fixed time stamps, so that a remake gives the same bytes.
    font = TTFont(source, recalcTimestamp=False)
    font.flavor = None
    if family:
        names = font["name"]
        for record in list(names.names):
            if record.nameID in (16, 17):
                names.removeNames(nameID=record.nameID)
        names.setName(family, 1, 3, 1, 0x409)
        names.setName("Regular", 2, 3, 1, 0x409)
        names.setName(family, 4, 3, 1, 0x409)
        names.setName(family.replace(" ", "-"), 6, 3, 1, 0x409)
        for record in list(names.names):
            if record.platformID != 3 and record.nameID in (1, 2, 4, 6):
                names.removeNames(nameID=record.nameID, platformID=record.platformID)
    font.save(target)

convert(f"{files}/montserrat-latin-400-normal.woff", f"{out}/Montserrat-Regular.ttf")
convert(f"{files}/montserrat-latin-700-normal.woff", f"{out}/Montserrat-Bold.ttf", "Montserrat Bold")
PY
cp "$WORK/package/LICENSE" "$OUT/OFL.txt"

if command -v fc-scan >/dev/null; then
  for f in "$OUT"/Montserrat-*.ttf; do
    echo "$(basename "$f"): $(fc-scan --format '%{family} / %{style} / weight %{weight}' "$f")"
  done
fi
