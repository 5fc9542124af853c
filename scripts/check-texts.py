#!/usr/bin/python3
"""Checks the language tables against each other and against what the game shows.

usage: scripts/check-texts.py [--stamp FILE] [--tree DIR]

Fails, naming each fault, when
- a language of assets/text/languages.json has no table, or a table is not the tables' shape;
- a key is missing from a language, or a language has a key English lacks;
- a text's placeholders ({name}) are not English's for that key;
- a key is used (a Text's "key" or a ShopQuestion's "names" in a scene, prefab or level file; a
  lower-case key-like literal such as "hold_seconds" in the game's code; the page's data-text and
  'page_...' strings in web/index.html, web/page.js and web/pre.js) but is no key;
- a key is in the tables but nothing uses it.
The code is the game's folders (src/state, src/gameplay, src/menus, src/ads, src/analytics,
src/autoplay): the engine names no key. --stamp: a file to touch when the check passes (the build's record).
"""

import argparse
import json
import os
import re
import sys

TREE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME_CODE = ("state", "gameplay", "menus", "ads", "analytics", "autoplay")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
KEY_LIKE = re.compile(r"^[a-z][a-z0-9]*(_[a-z0-9]+)+$")
PLACEHOLDER = re.compile(r"(?<!\{)\{([a-z_]+)\}")


def tables(tree, faults):
    folder = os.path.join(tree, "assets", "text")
    with open(os.path.join(folder, "languages.json"), encoding="utf-8") as f:
        codes = [lang["code"] for lang in json.load(f)["languages"]]
    out = {}
    for code in codes:
        path = os.path.join(folder, code + ".json")
        try:
            with open(path, encoding="utf-8") as f:
                texts = json.load(f)["texts"]
            if not all(isinstance(v, str) for v in texts.values()):
                raise ValueError("a text that is not a string")
            out[code] = texts
        except (OSError, ValueError, KeyError, TypeError) as e:
            faults.append(f"assets/text/{code}.json: {e}")
    return codes, out


def scene_keys(tree):
    """Every key a scene, prefab or level file names, with the file."""
    used = {}

    def walk(value, path):
        if isinstance(value, dict):
            if value.get("type") == "Text" and isinstance(value.get("key"), str):
                used.setdefault(value["key"], path)
            if value.get("type") == "ShopQuestion":
                for name in value.get("names", []):
                    used.setdefault(name, path)
            for v in value.values():
                walk(v, path)
        elif isinstance(value, list):
            for v in value:
                walk(v, path)

    for sub in ("scenes", "prefabs", "levels"):
        for root, _, files in os.walk(os.path.join(tree, "assets", sub)):
            for name in sorted(files):
                if name.endswith(".json"):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8") as f:
                        walk(json.load(f), os.path.relpath(path, tree))
    return used


def code_literals(tree):
    """Every string literal of the game's code, with the first file that has it."""
    out = {}
    for folder in GAME_CODE:
        for root, _, files in os.walk(os.path.join(tree, "src", folder)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8") as f:
                        for m in LITERAL.finditer(f.read()):
                            out.setdefault(m.group(1), os.path.relpath(path, tree))
    return out


def page_keys(tree):
    """The keys the page names: its elements' data-text and its scripts' 'page_...' strings."""
    used = {}
    for name in ("index.html", "page.js", "pre.js"):
        path = os.path.join(tree, "web", name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in re.finditer(r'data-text="([^"]+)"|\'(page_[a-z0-9_]+)\'', text):
            used.setdefault(m.group(1) or m.group(2), "web/" + name)
    return used


def check(tree):
    faults = []
    codes, texts = tables(tree, faults)
    english = texts.get(codes[0], {}) if codes else {}
    for code in codes[1:]:
        if code not in texts:
            continue
        for key in sorted(set(english) - set(texts[code])):
            faults.append(f"assets/text/{code}.json: no text for \"{key}\"")
        for key in sorted(set(texts[code]) - set(english)):
            faults.append(f"assets/text/{code}.json: \"{key}\" is no key of {codes[0]}.json")
        for key in sorted(set(english) & set(texts[code])):
            want = sorted(set(PLACEHOLDER.findall(english[key])))
            got = sorted(set(PLACEHOLDER.findall(texts[code][key])))
            if want != got:
                faults.append(f"assets/text/{code}.json: \"{key}\" has the placeholders {got}, "
                              f"{codes[0]}.json {want}")
    in_scenes = scene_keys(tree)
    in_scenes.update(page_keys(tree))
    literals = code_literals(tree)
    for key, where in sorted(in_scenes.items()):
        if key not in english:
            faults.append(f"{where}: the key \"{key}\" is in no table")
    for literal, where in sorted(literals.items()):
        if KEY_LIKE.match(literal) and literal not in english:
            faults.append(f"{where}: \"{literal}\" looks like a key and is in no table")
    for key in sorted(english):
        if key not in in_scenes and key not in literals:
            faults.append(f"assets/text/{codes[0]}.json: \"{key}\" is used nowhere")
    return faults


def main():
    parser = argparse.ArgumentParser(description="Checks the language tables.")
    parser.add_argument("--stamp")
    parser.add_argument("--tree", default=TREE)
    args = parser.parse_args()
    faults = check(args.tree)
    for fault in faults:
        print("check-texts: " + fault, file=sys.stderr)
    if faults:
        return 1
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
