#!/usr/bin/python3
"""Checks that the UI's fonts hold every character the game can show.

usage: scripts/check-glyphs.py [--stamp FILE] FONT... [--texts ASSETS SOURCES]
                              [--language CODE FONT]...
       scripts/check-glyphs.py --characters CODE [--out FILE] [--texts ASSETS SOURCES]

The characters: every "text" value of the scene and prefab files under ASSETS (default: the tree's
assets), every character of the string literals in the C++ files under SOURCES (default: the tree's
src; plain, \\u and \\U escapes, UTF-8), printable ASCII, from which the code formats its numbers
and names, and the texts of the language tables (ASSETS/text/<code>.json). The FONTs are the UI's:
they must hold the characters of every language whose table names no font of its own. A language
that needs one (Japanese, in ASSETS/text/languages.json) is checked against the FONT given with --language CODE FONT, with the
scenes' and the code's characters. A character a font lacks fails the check, with where it is
used. The browser build runs it on its cut fonts, the desktop build on the fonts fontconfig finds.
--stamp: a file to touch when the check passes (the build's record that it ran). --characters
prints the characters a language's font must hold (all of them for "ui": what the cut keeps).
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


def language_tables(assets):
    """Each language's code, the font family it needs ("" for the UI's: languages.json says)
    and its table's path."""
    folder = os.path.join(assets, "text")
    out = []
    if not os.path.isdir(folder):
        return out
    with open(os.path.join(folder, "languages.json"), encoding="utf-8") as f:
        fonts = {lang["code"]: lang.get("font", "") for lang in json.load(f)["languages"]}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json") and name != "languages.json":
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                json.load(f)
            out.append((name[:-5], fonts.get(name[:-5], ""), path))
    return out


def table_characters(path, out):
    """The characters of a table's texts that the game draws (the page_* texts are the page's,
    drawn by the browser in its own fonts)."""
    with open(path, encoding="utf-8") as f:
        for key, text in json.load(f)["texts"].items():
            if key.startswith("page_"):
                continue
            for c in text:
                out.setdefault(c, set()).add(path)


def characters_for(assets, sources, language):
    """What a font must hold: the scenes', the code's and ASCII, with the texts of `language`
    ("ui": every language without a font of its own)."""
    used = used_characters(assets, sources)
    for code, font, path in language_tables(assets):
        if code == language or (language == "ui" and not font):
            table_characters(path, used)
    # The names a settings row shows: each in its own script where the font is the language's,
    # else in Latin letters.
    with open(os.path.join(assets, "text", "languages.json"), encoding="utf-8") as f:
        languages = json.load(f)["languages"]
    own = next((lang.get("font", "") for lang in languages if lang["code"] == language), "")
    for lang in languages:
        name = lang["name"] if lang.get("font", "") in ("", own) else lang.get("latin", lang["name"])
        for c in name:
            used.setdefault(c, set()).add("assets/text/languages.json")
    return {c: w for c, w in used.items() if ord(c) >= 0x20}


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
    parser.add_argument("fonts", nargs="*")
    parser.add_argument("--texts", nargs=2, metavar=("ASSETS", "SOURCES"),
                        default=(os.path.join(TREE, "assets"), os.path.join(TREE, "src")))
    parser.add_argument("--language", nargs=2, action="append", default=[],
                        metavar=("CODE", "FONT"))
    parser.add_argument("--characters")
    parser.add_argument("--out")
    parser.add_argument("--stamp")
    args = parser.parse_args()
    if args.characters:
        chars = "".join(sorted(characters_for(*args.texts, args.characters)))
        if args.out:
            with open(args.out, "w", encoding="utf-8") as f:
                f.write(chars + "\n")
        else:
            sys.stdout.write(chars)
        return 0
    checks = [(font, "ui") for font in args.fonts] + [(f, c) for c, f in args.language]
    wanted = {code: font for code, font, _ in language_tables(args.texts[0]) if font}
    for code in sorted(set(wanted) - {c for c, _ in args.language}):
        print(f"check-glyphs: no font given for {code} (its table asks for {wanted[code]!r})",
              file=sys.stderr)
        return 1
    failed = False
    used = {}
    for font, language in checks:
        used = characters_for(*args.texts, language)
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
            f.write("".join(sorted(characters_for(*args.texts, "ui"))) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
