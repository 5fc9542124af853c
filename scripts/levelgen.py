#!/usr/bin/env python3
"""Switchback level generator.

Writes the driving scene's content from compact descriptions:

  assets/levels/src/<name>.json  ->  assets/levels/<name>.json   (one level prefab each)
  (built in)                     ->  assets/prefabs/train_*.json (the four trains)
  (built in)                     ->  assets/scenes/GamePlay.json (the driving scene)

The generated files are committed; players and CI never run this. Run it after editing a level
source or this script:

  python3 scripts/levelgen.py            # regenerate everything
  python3 scripts/levelgen.py --check    # regenerate into memory, fail if a file would change

A level source is a route read from the train's starting point: geometry words ("straight",
"curve", "junction", "crossing", "bridge", "station") lay track, marker words ("speed",
"cutting") cover the track that follows. See assets/levels/README.md for the words.

The work is done by the scenegen package next to this script (scripts/scenegen/__init__.py
lists its modules).

Units are metres and seconds; the follow speed is metres per second (the speed slider runs to
30, 108 km/h). Coordinates: +Y up, +Z the start heading, yaw turns +Z towards +X (right).
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from scenegen.gameplay import build_gameplay  # noqa: E402
from scenegen.level import LevelBuilder, compact_scenery, strip_private  # noqa: E402
from scenegen.materials import assign_materials  # noqa: E402
from scenegen.rules import LEVELS_PER_MODE  # noqa: E402
from scenegen.scene import ASSETS, Outputs, compact_json, indented_json  # noqa: E402
from scenegen.trains import TRAINS, build_train  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="fail if a generated file would change")
    ap.add_argument("--only", help="build only this level (e.g. city03); no scene written")
    ap.add_argument("-v", "--verbose", action="store_true")
    args = ap.parse_args()

    src_dir = os.path.join(ASSETS, "levels", "src")
    levels = range(1, LEVELS_PER_MODE + 1)
    names = [f"city{n:02d}" for n in levels] + [f"forest{n:02d}" for n in levels]
    outputs = Outputs()
    failed = False
    for name in names:
        if args.only and name != args.only:
            continue
        with open(os.path.join(src_dir, name + ".json")) as fh:
            src = json.load(fh)
        theme = "city" if name.startswith("city") else "forest"
        lb = LevelBuilder(name, src, int(name[-2:]), theme)
        root = lb.build()
        assign_materials(root)
        compact_scenery(root)
        count = lb.object_count(root) - 1
        print("%-9s %-22s line %6.0f m, route %5.0f m, lead %5.1f m, %4d objects%s" % (
            name, src.get("title", ""), lb.track.length, lb.route.end, lb.lead, count,
            "" if not lb.warnings else "  WARN: " + "; ".join(lb.warnings)))
        if lb.warnings:
            failed = True
        outputs.add(os.path.join("levels", name + ".json"), compact_json(strip_private(root)))
    if not args.only:
        trains = []
        for i, t in enumerate(TRAINS):
            root, n = build_train(i, t)
            assign_materials(root)
            trains.append((t, n))
            outputs.add(os.path.join("prefabs", t["prefab"] + ".json"), compact_json(root))
        outputs.add(os.path.join("scenes", "GamePlay.json"),
                    indented_json(build_gameplay(names, trains)))
    if outputs.finish(args.check):
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
