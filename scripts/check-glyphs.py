#!/usr/bin/python3
"""Checks that the UI's fonts hold every character the game can show.

usage: scripts/check-glyphs.py [--stamp FILE] FONT... [--texts ASSETS SOURCES]

The characters: every "text" value of the scene and prefab files under ASSETS (default: the tree's
assets), every character of the string literals in the C++ files under SOURCES (default: the tree's
src; plain, \\u and \\U escapes, UTF-8), and printable ASCII, from which the code formats its numbers
and names. A character that one of the FONTs lacks fails the check, with where it is used. The
browser build runs it on its cut fonts, the desktop build on the fonts fontconfig finds. --stamp:
a file to touch when the check passes (the build's record that it ran).
"""

import argparse
import json
import os
import re
import sys

from fontTools.ttLib import TTFont

TREE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A C++ string literal (no raw strings in the tree's UI texts), with its optional u8 prefix.
LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')


def json_texts(path, out):
    """Every "text" value in one JSON file, recorded with the file."""
    def walk(value):
        if isinstance(value, dict):
            for key, v in value.items():
                if key == "text" and isinstance(v, str):
                    for c in v:
                        out.setdefault(c, set()).add(path)
                else:
                    walk(v)
        elif isinstance(value, list):
            for v in value:
                walk(v)
    with open(path, encoding="utf-8") as f:
        walk(json.load(f))


def strip_comments(code):
    """The code with its // and /* */ comments blanked (string literals kept as they are)."""
    out, i, n = [], 0, len(code)
    while i < n:
        c = code[i]
        if c == '"':
            m = LITERAL.match(code, i)
            end = m.end() if m else i + 1
            out.append(code[i:end])
            i = end
        elif c == "'":
            m = re.match(r"'(?:[^'\\\n]|\\.)*'", code[i:])
            end = i + (m.end() if m else 1)
            out.append(code[i:end])
            i = end
        elif code.startswith("//", i):
            while i < n and code[i] != "\n":
                i += 1
        elif code.startswith("/*", i):
            end = code.find("*/", i + 2)
            i = n if end < 0 else end + 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def literal_chars(body):
    """The characters a literal's body stands for (escapes decoded)."""
    chars = []
    for m in re.finditer(r"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|.)|[^\\]", body):
        esc = m.group(1)
        if esc is None:
            chars.append(m.group(0))
        elif esc[0] in "uU":
            chars.append(chr(int(esc[1:], 16)))
        # Other escapes (\n, \", \\, \t) are control or ASCII characters: covered or never drawn.
    return chars


def code_texts(path, out):
    with open(path, encoding="utf-8") as f:
        code = strip_comments(f.read())
    for m in LITERAL.finditer(code):
        for c in literal_chars(m.group(1)):
            out.setdefault(c, set()).add(path)


def used_characters(assets, sources):
    used = {chr(c): {"printable ASCII"} for c in range(0x20, 0x7F)}
    for sub in ("scenes", "prefabs", "levels"):
        folder = os.path.join(assets, sub)
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if name.endswith(".json"):
                    json_texts(os.path.join(root, name), used)
    for root, _, files in os.walk(sources):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                code_texts(os.path.join(root, name), used)
    # Line breaks and tabs are layout, never glyphs.
    return {c: w for c, w in used.items() if ord(c) >= 0x20}


def main():
    parser = argparse.ArgumentParser(description="Checks the UI fonts hold the game's characters.")
    parser.add_argument("fonts", nargs="+")
    parser.add_argument("--texts", nargs=2, metavar=("ASSETS", "SOURCES"),
                        default=(os.path.join(TREE, "assets"), os.path.join(TREE, "src")))
    parser.add_argument("--stamp")
    args = parser.parse_args()
    used = used_characters(*args.texts)
    failed = False
    for font in args.fonts:
        cmap = TTFont(font, lazy=True).getBestCmap()
        missing = sorted(c for c in used if ord(c) not in cmap)
        for c in missing:
            where = ", ".join(sorted(os.path.relpath(w, TREE) if os.path.isabs(w) else w
                                     for w in used[c]))
            print(f"check-glyphs: {font} has no glyph for U+{ord(c):04X} {c!r}, used in {where}",
                  file=sys.stderr)
        failed |= bool(missing)
    if failed:
        return 1
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("".join(sorted(used)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
