"""A level's time of day: its sun, sky and fog, and after dark its lit lamps.

A level source names its time ("time": one of TIMES; "day" when missing). The level prefab gets a
"Daylight" object with the sun (a Light shining along the object's forward axis) and the sky (a
Sky, which takes the place of the driving camera's sky and fog while the level is active), and,
where the time lights them, an object per kind of lamp ("LampHeadLights", "FloodlightLights")
with the lamps (Lamps) at the heads of the level's street lamps and floodlights. The menus keep their own light: the level takes its
objects with it when it is unloaded."""

# sun: the Light's pitch and yaw (degrees: the pitch is its look down; below 0 the sun is under
# the horizon and the engine treats it as night), colour, intensity and the sky's fill (ambient).
# sky: the gradient's top and horizon (the fog fades to the horizon's colour), the fog's start
# and end (metres) and the cloud cover. lamps: whether the street lamps are lit.
TIMES = {
    "day": {
        "sun": {"pitch": 48, "yaw": -35, "color": [1.0, 0.95, 0.85], "intensity": 1.05,
                "ambient": [0.42, 0.46, 0.55]},
        "sky": {"skyTop": [0.26, 0.48, 0.84], "skyHorizon": [0.8, 0.87, 0.93], "fogStart": 300,
                "fogEnd": 1900, "clouds": 0.45},
        "lamps": False,
    },
    # Low in the east, pale gold, the valleys still in mist.
    "morning": {
        "sun": {"pitch": 14, "yaw": 60, "color": [1.0, 0.82, 0.62], "intensity": 1.0,
                "ambient": [0.42, 0.45, 0.53]},
        "sky": {"skyTop": [0.38, 0.55, 0.82], "skyHorizon": [0.93, 0.87, 0.78], "fogStart": 90,
                "fogEnd": 1100, "clouds": 0.2},
        "lamps": False,
    },
    # Just above the western horizon, orange; the sky deepening overhead, the lamps coming on.
    "dusk": {
        "sun": {"pitch": 5, "yaw": -70, "color": [1.0, 0.6, 0.34], "intensity": 0.95,
                "ambient": [0.34, 0.31, 0.4]},
        "sky": {"skyTop": [0.16, 0.2, 0.42], "skyHorizon": [0.96, 0.6, 0.4], "fogStart": 220,
                "fogEnd": 1500, "clouds": 0.15},
        "lamps": True,
    },
    # The sun well under the horizon; a faint blue fill of moonlight, the lamps lit.
    "night": {
        "sun": {"pitch": -15, "yaw": -35, "color": [0.55, 0.62, 0.85], "intensity": 0.05,
                "ambient": [0.1, 0.12, 0.19]},
        "sky": {"skyTop": [0.02, 0.03, 0.08], "skyHorizon": [0.07, 0.09, 0.15], "fogStart": 140,
                "fogEnd": 1000, "clouds": 0.0},
        "lamps": True,
    },
}

# The lamps' light by the name of the part that is their head: colour, intensity, reach (metres),
# and the cone they shine down in under their shades (half angle, degrees).
LAMP_HEADS = {
    "LampHead": {"color": [1.0, 0.86, 0.6], "intensity": 5.0, "range": 15.0, "spotAngle": 68.0,
                 "direction": [0, -1, 0]},
    "Floodlight": {"color": [0.95, 0.95, 1.0], "intensity": 8.0, "range": 42.0, "spotAngle": 60.0,
                   "direction": [0, -1, 0]},
}


def time_of(src):
    """The time of day a level source names; a clear error for an unknown one."""
    name = src.get("time", "day")
    if name not in TIMES:
        raise SystemExit("unknown time of day %r (one of %s)" % (name, ", ".join(TIMES)))
    return name


def daylight_object(time):
    t = TIMES[time]
    sun = dict(t["sun"])
    rot = (sun.pop("pitch"), sun.pop("yaw"), 0)
    return {"name": "Daylight", "transform": {"rotation": list(rot)},
            "components": [dict({"type": "Light"}, **sun), dict({"type": "Sky"}, **t["sky"])]}


def lamp_heads(static):
    """The world positions of the lamp heads among the level's scenery, by head name."""
    found = {name: [] for name in LAMP_HEADS}
    for o in static:
        if o["name"] in found and "children" not in o:
            found[o["name"]].append([round(float(x), 1) for x in o["transform"]["position"]])
    return found


def street_lights(time, static):
    """The objects holding the level's lit lamps, one per kind of head: none when the time lights
    no lamps."""
    if not TIMES[time]["lamps"]:
        return []
    return [{"name": name + "Lights",
             "components": [dict({"type": "Lamps", "positions": positions}, **LAMP_HEADS[name])]}
            for name, positions in lamp_heads(static).items() if positions]


def level_objects(time, static):
    """The objects a level adds for its time of day."""
    return [daylight_object(time)] + street_lights(time, static)
