#!/usr/bin/python3
"""Builds assets/fonts/ from the npm package @fontsource/montserrat.

The package ships each weight as separate subset files (latin, latin-ext, cyrillic, ...)
that all carry the family name "Montserrat". Qt takes one file per family and style and
does not look for missing glyphs in the others, so this merges the subsets that the
game's languages need into one file per weight. The package also names its semi-bold
and extra-bold files as families of their own ("Montserrat SemiBold"); the typographic
family and style names set here let Qt pick every weight under the family "Montserrat".

Needs Debian's python3-fonttools. Usage:
    merge_montserrat_subsets.py <unpacked package dir> [assets/fonts dir]
"""

import json
import pathlib
import shutil
import sys

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

SUBSETS = ["latin", "latin-ext", "cyrillic"]
WEIGHTS = {400: "Regular", 600: "SemiBold", 700: "Bold", 800: "ExtraBold"}
FAMILY = "Montserrat"
WINDOWS_ENGLISH = (3, 1, 0x409)  # platform, encoding, language of the name records


def main():
    package = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else \
        pathlib.Path(__file__).resolve().parent.parent / "assets" / "fonts"
    out.mkdir(parents=True, exist_ok=True)
    version = json.loads((package / "package.json").read_text())["version"]

    for weight, style in WEIGHTS.items():
        files = [str(package / "files" / f"montserrat-{subset}-{weight}-normal.woff")
                 for subset in SUBSETS]
        font = Merger().merge(files)
        names = font["name"]
        names.setName(FAMILY, 16, *WINDOWS_ENGLISH)
        names.setName(style, 17, *WINDOWS_ENGLISH)
        font.flavor = "woff"
        # The same package gives the same files: keep the dates of the package's font.
        original = TTFont(files[0])["head"]
        font["head"].created = original.created
        font["head"].modified = original.modified
        font.recalcTimestamp = False
        font.save(str(out / f"montserrat_{weight}.woff"))
        # Read back: every file must open as a font of the right weight.
        check = TTFont(str(out / f"montserrat_{weight}.woff"))
        assert check["OS/2"].usWeightClass == weight

    shutil.copyfile(package / "LICENSE", out / "OFL.txt")
    (out / "README.md").write_text(
        "# Montserrat\n\n"
        f"From the npm package `@fontsource/montserrat` {version}, licensed under the SIL Open\n"
        "Font License 1.1 (`OFL.txt`). Each `montserrat_<weight>.woff` is that weight's\n"
        f"{', '.join(SUBSETS)} subsets merged into one file by\n"
        "`tools/merge_montserrat_subsets.py`, with the typographic family name \"Montserrat\"\n"
        "and the weight's style name.\n")


if __name__ == "__main__":
    main()
