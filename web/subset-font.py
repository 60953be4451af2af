#!/usr/bin/python3
# The web build's copy of the game's font: only the glyphs the game can draw,
# so that the page downloads a fraction of the face. Usage:
#   web/subset-font.py SOURCE.ttf OUT.ttf TEXT_DIR...
# Keeps every printable ASCII character (the game's texts, level numbers and
# counts are ASCII) and every other character that occurs in a text file
# (.json, .cpp, .h, .inc) under the TEXT_DIRs (content/ and src/), with their
# outlines, metrics and kerning unchanged; drops the other glyphs and the
# hinting (the game rasterises outlines itself, unhinted).
#
# Licence: the font is under the SIL Open Font License with the Reserved
# Font Name "Comfortaa". A subset is a Modified Version, so it is renamed
# ("Sandblobs Round") in its name table; the copyright notice and the
# licence entries are kept, and content/fonts/OFL.txt ships beside it.
# Needs Debian's python3-fonttools (scripts/deps web).
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

NEW_FAMILY = "Sandblobs Round"
TEXT_EXTENSIONS = (".json", ".cpp", ".h", ".inc")


def used_characters(dirs):
    chars = set(range(0x20, 0x7F))
    for top in dirs:
        for folder, _, files in os.walk(top):
            for name in files:
                if not name.endswith(TEXT_EXTENSIONS):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
                    chars.update(ord(c) for c in f.read() if ord(c) > 0x7E and c.isprintable())
    return chars


def main():
    if len(sys.argv) < 4:
        sys.stderr.write("usage: web/subset-font.py SOURCE.ttf OUT.ttf TEXT_DIR...\n")
        return 2
    source, out, dirs = sys.argv[1], sys.argv[2], sys.argv[3:]
    font = TTFont(source)
    options = subset.Options()
    options.layout_features = ["*"]
    options.legacy_kern = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(used_characters(dirs)))
    subsetter.subset(font)

    style = font["name"].getDebugName(2) or "Regular"
    names = {
        1: NEW_FAMILY,
        3: f"{NEW_FAMILY} {style}; subset for the Sandblobs web build",
        4: f"{NEW_FAMILY} {style}",
        6: f"{NEW_FAMILY.replace(' ', '')}-{style.replace(' ', '')}",
        16: NEW_FAMILY,
    }
    table = font["name"]
    for record in list(table.names):
        if record.nameID in names:
            record.string = names[record.nameID]
    font.save(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
