"""The four trains: the driven prefabs (engine, wagons, crash effects, camera mount) and the
start fractions the game places them at."""

import json
import os

from scenegen.scene import ASSETS, obj, part, ref, trigger

TRAINS_FILE = os.path.join(ASSETS, "levels", "src", "trains.json")
with open(TRAINS_FILE) as _fh:
    _DATA = json.load(_fh)

# The trains in shop order: what the shop sells, the cut-scene shows and the level drives.
TRAINS = _DATA["trains"]
# Forest levels keep the start position the scene gives each engine's follower.
FOREST_START = _DATA["forestStart"]
# Track behind the engine's start, at least: the longest train (engine and five wagons).
MIN_LEAD = 90.0


def city_start(level, train):
    """The engine's start fraction on city level 1..10 for train index `train`, as the game
    writes it."""
    return _DATA["cityStarts"][TRAINS[train]["cityStart"]][level - 1][0]


ENGINE_LEN = 14.0
GAP = 1.2


def crash_objects(length_, big=True):
    """Child 0 (a solid collider with smoke and debris) and child 1 (fire and sparks)."""
    smoke = []
    for i, (x, y, z, s) in enumerate([(0, 4.5, 2, 3.0), (0.8, 6.0, 0, 3.8), (-0.6, 7.5, -2, 4.6),
                                      (0.3, 9.5, -3, 5.5)]):
        g = 0.25 + 0.08 * i
        smoke.append(part("Smoke", "sphere", (g, g, g + 0.02), (x, y, z), (s, s * 0.8, s),
                          static=False, shadow=False, segments=10))
    debris = [part("Debris", "box", (0.3, 0.28, 0.26), (1.9, 0.4, 3.0), (1.2, 0.5, 0.9),
                   rot=(10, 30, 15), static=False, shadow=False),
              part("Debris", "box", (0.2, 0.2, 0.2), (-2.1, 0.3, -1.0), (0.8, 0.4, 1.6),
                   rot=(0, -20, 25), static=False, shadow=False),
              part("Debris", "cylinder", (0.15, 0.15, 0.15), (2.3, 0.4, -3.2), (0.9, 0.2, 0.9),
                   rot=(80, 0, 0), static=False, shadow=False, segments=8)]
    c0 = obj("CrashSmoke", active=False,
             comps=[{"type": "BoxCollider", "center": [0, 1.9, 0], "size": [3.0, 3.2, length_ - 0.5]}],
             children=smoke + (debris if big else debris[:1]))
    sparks = []
    for i, (x, z) in enumerate([(0.6, 2.5), (-0.7, 0.0), (0.2, -2.5)]):
        sparks.append(part("Fire", "cone", (1.0, 0.45 + 0.15 * i, 0.05), (x, 3.6, z),
                           (1.4, 2.4, 1.4), static=False, emissive=True, shadow=False,
                           segments=6))
    sparks.append(part("Sparks", "sphere", (1.0, 0.9, 0.4), (0, 3.2, 3.5), (0.9, 0.9, 0.9),
                       static=False, emissive=True, shadow=False, segments=6))
    c1 = obj("CrashFire", active=False, children=sparks)
    return c0, c1


def wheels(n, z0, z1, col, radius=0.55):
    out = []
    for k in range(n):
        z = z0 + (z1 - z0) * k / max(1, n - 1)
        for x in (-0.78, 0.78):
            out.append(part("Wheel", "cylinder", col, (x, radius - 0.05, z),
                            (radius * 2, 0.18, radius * 2), rot=(0, 0, 90), static=False,
                            shadow=False, segments=10))
    return out


def engine_parts(t):
    b, tr, rf = t["colours"]["body"], t["colours"]["trim"], t["colours"]["roof"]
    L = ENGINE_LEN
    p = []
    dyn = dict(static=False, shadow=False)
    p.append(part("Frame", "box", (0.1, 0.1, 0.1), (0, 1.05, 0), (2.7, 0.5, L), **dyn))
    st = t["engine"]
    if st == "steam":
        p.append(part("Boiler", "cylinder", b, (0, 2.55, 1.6), (2.3, 8.6, 2.3), rot=(90, 0, 0),
                      static=False, shadow=True, segments=16))
        p.append(part("SmokeBox", "cylinder", (0.08, 0.08, 0.08), (0, 2.55, 6.0),
                      (2.35, 0.8, 2.35), rot=(90, 0, 0), segments=16, **dyn))
        p.append(part("Chimney", "cylinder", (0.08, 0.08, 0.08), (0, 4.2, 5.2),
                      (0.7, 1.4, 0.7), segments=10, **dyn))
        p.append(part("Dome", "sphere", tr, (0, 3.75, 2.0), (1.0, 0.9, 1.1), segments=10, **dyn))
        p.append(part("Cab", "box", b, (0, 2.75, -4.3), (2.9, 3.0, 3.4), **dyn))
        p.append(part("CabRoof", "box", rf, (0, 4.35, -4.3), (3.2, 0.2, 3.9), **dyn))
        p.append(part("CabWindow", "box", (0.7, 0.8, 0.9), (0, 3.2, -2.58), (2.2, 0.8, 0.05),
                      **dyn))
        p.append(part("Buffer", "box", tr, (0, 1.1, 7.05), (2.9, 0.45, 0.25), **dyn))
        p.append(part("Lamp", "sphere", (1.0, 0.95, 0.7), (0, 3.35, 6.45), (0.45, 0.45, 0.3),
                      emissive=True, segments=8, **{"static": False, "shadow": False}))
        p += wheels(3, 3.5, -2.5, tr, 0.75)
    elif st == "diesel":
        p.append(part("Hood", "box", b, (0, 2.5, 1.5), (2.4, 2.4, 9.5), static=False,
                      shadow=True))
        p.append(part("Cab", "box", b, (0, 2.9, -4.5), (2.9, 3.2, 4.0), **dyn))
        p.append(part("CabRoof", "box", rf, (0, 4.6, -4.5), (3.0, 0.2, 4.1), **dyn))
        p.append(part("Stripe", "box", tr, (0, 1.75, 0), (2.95, 0.35, L - 0.4), **dyn))
        p.append(part("Windscreen", "box", (0.7, 0.8, 0.9), (0, 3.6, -2.48), (2.4, 0.9, 0.05),
                      **dyn))
        p.append(part("Exhaust", "cylinder", (0.1, 0.1, 0.1), (0, 3.9, 3.5), (0.4, 0.4, 0.4),
                      segments=8, **dyn))
        p.append(part("Lamp", "sphere", (1.0, 0.95, 0.7), (0, 3.2, 6.3), (0.4, 0.4, 0.3),
                      emissive=True, segments=8, **dyn))
        p += wheels(3, 4.8, 2.2, (0.1, 0.1, 0.1), 0.5)
        p += wheels(3, -2.4, -5.0, (0.1, 0.1, 0.1), 0.5)
    elif st == "express":
        p.append(part("Body", "box", b, (0, 2.45, -1.0), (3.0, 3.0, 11.6), static=False,
                      shadow=True))
        p.append(part("Nose", "sphere", b, (0, 2.05, 4.6), (3.0, 2.2, 5.6), segments=16, **dyn))
        p.append(part("Windscreen", "sphere", (0.08, 0.1, 0.15), (0, 3.1, 3.6),
                      (2.2, 1.1, 2.4), segments=12, **dyn))
        p.append(part("Stripe", "box", tr, (0, 1.9, -1.0), (3.05, 0.45, 11.6), **dyn))
        p.append(part("Roof", "box", rf, (0, 4.0, -2.0), (2.2, 0.2, 8.0), **dyn))
        p.append(part("Lamp", "sphere", (1.0, 0.95, 0.7), (0.9, 1.8, 7.1), (0.35, 0.3, 0.2),
                      emissive=True, segments=8, **dyn))
        p.append(part("Lamp", "sphere", (1.0, 0.95, 0.7), (-0.9, 1.8, 7.1), (0.35, 0.3, 0.2),
                      emissive=True, segments=8, **dyn))
        p += wheels(2, 3.6, 1.6, (0.1, 0.1, 0.1), 0.45)
        p += wheels(2, -3.6, -5.6, (0.1, 0.1, 0.1), 0.45)
    else:  # electric
        p.append(part("Body", "box", b, (0, 2.6, 0), (3.0, 3.1, L - 0.6), static=False,
                      shadow=True))
        p.append(part("Band", "box", tr, (0, 3.0, 0), (3.05, 0.8, L - 0.8), **dyn))
        p.append(part("Windscreen", "box", (0.1, 0.12, 0.15), (0, 3.2, 6.72), (2.5, 1.0, 0.05),
                      **dyn))
        p.append(part("Roof", "box", rf, (0, 4.25, 0), (2.6, 0.2, L - 1.5), **dyn))
        p.append(part("PantoArm", "box", (0.2, 0.2, 0.2), (0, 4.95, 2.0), (0.12, 1.4, 0.12),
                      rot=(30, 0, 0), **dyn))
        p.append(part("PantoHead", "box", (0.2, 0.2, 0.2), (0, 5.6, 2.4), (1.8, 0.1, 0.2),
                      **dyn))
        p.append(part("Lamp", "sphere", (1.0, 0.95, 0.7), (0, 1.8, 6.8), (0.5, 0.3, 0.2),
                      emissive=True, segments=8, **dyn))
        p += wheels(2, 5.0, 3.0, (0.1, 0.1, 0.1), 0.5)
        p += wheels(2, -3.0, -5.0, (0.1, 0.1, 0.1), 0.5)
    return p


def wagon_parts(t, L):
    b, tr, rf = t["colours"]["coach"], t["colours"]["trim"], t["colours"]["roof"]
    style = t["coaches"]["style"]
    dyn = dict(static=False, shadow=False)
    p = [part("Frame", "box", (0.1, 0.1, 0.1), (0, 1.0, 0), (2.6, 0.4, L), **dyn)]
    if style == "freight":
        p.append(part("Boxcar", "box", b, (0, 2.6, 0), (2.9, 2.8, L - 0.4), static=False,
                      shadow=True))
        p.append(part("Door", "box", (0.35, 0.24, 0.16), (0, 2.5, 0), (2.95, 2.2, 2.4), **dyn))
        p.append(part("Roof", "box", rf, (0, 4.05, 0), (3.0, 0.15, L - 0.2), **dyn))
    else:
        h = 3.1 if style == "coach" else 3.0
        p.append(part("Body", "box", b, (0, 1.1 + h / 2 + 0.1, 0), (3.0, h, L - 0.4),
                      static=False, shadow=True))
        p.append(part("Windows", "box", (0.12, 0.14, 0.18), (0, 2.95, 0), (3.04, 0.8, L - 1.6),
                      **dyn))
        p.append(part("Stripe", "box", tr, (0, 1.9, 0), (3.05, 0.3, L - 0.4), **dyn))
        p.append(part("Roof", "box", rf, (0, 1.25 + h + 0.05, 0), (2.8, 0.2, L - 0.6), **dyn))
    p += wheels(2, L / 2 - 1.6, L / 2 - 3.2, (0.1, 0.1, 0.1), 0.45)
    p += wheels(2, -L / 2 + 3.2, -L / 2 + 1.6, (0.1, 0.1, 0.1), 0.45)
    return p


def build_train(index, t):
    n, wl = t["coaches"]["count"], t["coaches"]["length"]
    c0, c1 = crash_objects(ENGINE_LEN)
    # The chase camera: high and far enough back that the engine sits low in the picture and the
    # track ahead reads above it.
    mount = obj("CameraMount", pos=(0, 11.0, -17.0), rot=(15, 0, 0))
    engine = obj("Engine", oid="engine", tag="Train", comps=[
        {"type": "PathFollower", "followSpeed": 0.0, "startPosition": FOREST_START},
        {"type": "Rigidbody", "mass": 50.0, "isKinematic": True, "useGravity": False},
        trigger((3.0, 3.8, ENGINE_LEN), (0, 2.3, 0)),
        {"type": "TrainController", "gameManagerScript": ref("gm", "GameManager"),
         "reduceSpeedText": ref("reduceSpeedText")},
    ], children=[c0, c1, mount] + engine_parts(t))
    wagons = []
    lead = "engine"
    lead_len = ENGINE_LEN
    for k in range(n):
        wid = "wagon%d" % (k + 1)
        dist = lead_len / 2 + GAP + wl / 2
        w0, _ = crash_objects(wl, big=False)
        w0["components"] = []  # the wagon's own collider is added when it is wrecked
        wagons.append(obj("Wagon%d" % (k + 1), oid=wid, comps=[
            {"type": "PathPositioner", "position": FOREST_START / 2},
            {"type": "Coupling", "leader": ref(lead), "distance": round(dist, 3)},
        ], children=[w0] + wagon_parts(t, wl)))
        lead, lead_len = wid, wl
    root = obj("Train%d" % (index + 1), oid="train", active=False, children=[engine] + wagons)
    return root, n


def display_model(index, t):
    """The train as the menus show it (the shop's carousel, the cut-scene, the backdrops): the
    driven engine's own parts with its first coach coupled behind, the engine's centre at the
    origin facing +Z."""
    wl = t["coaches"]["length"]
    coach = obj("Coach", pos=(0, 0, -(ENGINE_LEN / 2 + GAP + wl / 2)), children=wagon_parts(t, wl))
    return obj("TrainModel%d" % index, oid="model", children=engine_parts(t) + [coach])
