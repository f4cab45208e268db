"""Subsets the font table's faces to the glyphs the app can show, for the browser build.

    /usr/bin/python3 web/subset_fonts.py --table assets/fonts.txt --out DIR SOURCE...

Every character the sources hold outside ASCII (the twelve languages' texts and any other text
of the app), with every printable ASCII character (names are typed in A-Z with blanks), is kept;
shaping rules (the Devanagari conjuncts) are kept for them. Each family and style of the table
becomes one file holding the one face the table names, found where fontconfig finds it on the
building machine, and DIR/files.txt names the files: `family | style | file` a line. Debian's
own python3 runs this, with its python3-fonttools.
"""
import argparse
import os
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def table_faces(path):
    faces = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split("|")]
            if len(fields) != 6:
                sys.exit(f"subset_fonts: {path}: not six fields: {line}")
            _, family, style, _, _, index = fields
            faces[(family, style)] = int(index)
    return faces


def font_file(family, style):
    out = subprocess.run(
        ["fc-match", "--format=%{file}|%{index}|%{family}", f"{family}:style={style}"],
        check=True, capture_output=True, text=True).stdout
    file, index, found = out.split("|", 2)
    if family.lower() not in [x.strip().lower() for x in found.split(",")]:
        sys.exit(f"subset_fonts: the family '{family}' is not installed (fontconfig offers {found})")
    return file, int(index)


def needed_text(sources):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in sources:
        with open(path, encoding="utf-8") as f:
            chars.update(c for c in f.read() if ord(c) > 0x7F)
    return "".join(sorted(chars))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--table", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("sources", nargs="+")
    a = p.parse_args()
    text = needed_text(a.sources)
    os.makedirs(a.out, exist_ok=True)
    lines = []
    for (family, style), table_index in sorted(table_faces(a.table).items()):
        file, index = font_file(family, style)
        name = f"{family}-{style}.ttf".replace(" ", "")
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        options.font_number = index if file.endswith(".ttc") else 0
        font = subset.load_font(file, options)
        s = subset.Subsetter(options)
        s.populate(text=text)
        s.subset(font)
        subset.save_font(font, os.path.join(a.out, name), options)
        lines.append(f"{family} | {style} | {name}\n")
    with open(os.path.join(a.out, "files.txt"), "w", encoding="utf-8") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()
