"""The levels' time of day as levelgen writes it: each level's sun and sky are its time's, lamps
are lit only where its time lights them, an unknown time is refused, and the driving scene has no
sun of its own to outrank the level's."""

import json
import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

from scenegen import daylight  # noqa: E402
from scenegen.scene import part  # noqa: E402

ASSETS = os.path.join(ROOT, "assets")


def load(*path):
    with open(os.path.join(ASSETS, *path)) as fh:
        return json.load(fh)


def components(o, kind):
    found = [c for c in o.get("components", []) if c.get("type") == kind]
    for child in o.get("children", []):
        found += components(child, kind)
    return found


class LevelLight(unittest.TestCase):
    def test_every_level_has_its_times_sun_and_sky(self):
        names = sorted(n[:-5] for n in os.listdir(os.path.join(ASSETS, "levels", "src"))
                       if n.startswith(("city", "forest")) and n.endswith(".json"))
        self.assertTrue(names)
        times = set()
        for name in names:
            with self.subTest(level=name):
                time = load("levels", "src", name + ".json").get("time", "day")
                times.add(time)
                want = daylight.TIMES[time]
                level = load("levels", name + ".json")
                (sun_object,) = [c for c in level["children"] if c["name"] == "Daylight"]
                (sun,) = components(sun_object, "Light")
                (sky,) = components(sun_object, "Sky")
                self.assertEqual(sun_object["transform"]["rotation"][:2],
                                 [want["sun"]["pitch"], want["sun"]["yaw"]])
                for key in ("color", "intensity", "ambient"):
                    self.assertEqual(sun[key], want["sun"][key], key)
                for key, value in want["sky"].items():
                    self.assertEqual(sky[key], value, key)
                lamps = components(level, "Lamps")
                if want["lamps"] and name.startswith("city"):
                    self.assertTrue(lamps, "a city after dark without lit street lamps")
                if not want["lamps"]:
                    self.assertEqual(lamps, [])
        # Most levels are by day; Night Freight runs at night, and at least one level at dusk or
        # in the morning.
        self.assertIn("night", times)
        self.assertTrue(times & {"dusk", "morning"})
        self.assertEqual(load("levels", "src", "city09.json").get("time"), "night")

    def test_the_driving_scene_leaves_the_sun_to_the_level(self):
        scene = load("scenes", "GamePlay.json")
        for o in scene["objects"]:
            if "prefab" not in o:
                self.assertEqual(components(o, "Light"), [], o.get("name"))
                self.assertEqual(components(o, "Sky"), [], o.get("name"))

    def test_the_engines_carry_headlights(self):
        for train in load("levels", "src", "trains.json")["trains"]:
            with self.subTest(train=train["prefab"]):
                beams = components(load("prefabs", train["prefab"] + ".json"), "Lamps")
                self.assertEqual(len(beams), 1)
                self.assertGreater(beams[0]["spotAngle"], 0)


class StreetLights(unittest.TestCase):
    STATIC = [
        part("LampHead", "sphere", (1, 1, 1), (3.0, 6.1, 40.0), (0.5, 0.3, 0.5), emissive=True),
        part("LampHead", "sphere", (1, 1, 1), (-3.04, 6.1, 100.0), (0.5, 0.3, 0.5),
             emissive=True),
        part("Floodlight", "box", (1, 1, 1), (30.0, 22.2, 5.0), (3, 1, 1), emissive=True),
        part("LampPost", "cylinder", (0.2, 0.2, 0.2), (3.0, 3.0, 40.0), (0.16, 6, 0.16)),
        dict(part("LampHead", "sphere", (1, 1, 1), (9, 9, 9), (1, 1, 1)), children=[]),
    ]

    def test_lamps_are_at_their_heads_by_kind_and_only_after_dark(self):
        cases = [("day", {}), ("morning", {}),
                 ("dusk", {"LampHeadLights": [[3.0, 6.1, 40.0], [-3.0, 6.1, 100.0]],
                           "FloodlightLights": [[30.0, 22.2, 5.0]]}),
                 ("night", {"LampHeadLights": [[3.0, 6.1, 40.0], [-3.0, 6.1, 100.0]],
                            "FloodlightLights": [[30.0, 22.2, 5.0]]})]
        for time, want in cases:
            with self.subTest(time=time):
                got = {o["name"]: o["components"][0] for o in
                       daylight.street_lights(time, self.STATIC)}
                self.assertEqual({k: v["positions"] for k, v in got.items()}, want)
                for name, comp in got.items():
                    self.assertEqual(comp["type"], "Lamps")
                    self.assertEqual(comp["range"], daylight.LAMP_HEADS[name[:-6]]["range"])

    def test_a_level_without_lamps_gets_none_at_night(self):
        self.assertEqual(daylight.street_lights("night", self.STATIC[3:4]), [])


class TimeNames(unittest.TestCase):
    def test_a_missing_time_is_day_and_an_unknown_one_is_refused_by_name(self):
        self.assertEqual(daylight.time_of({}), "day")
        self.assertEqual(daylight.time_of({"time": "dusk"}), "dusk")
        with self.assertRaises(SystemExit) as e:
            daylight.time_of({"time": "noon"})
        self.assertIn("noon", str(e.exception))
        self.assertIn("night", str(e.exception))


if __name__ == "__main__":
    unittest.main()
