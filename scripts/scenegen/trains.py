"""The four trains: the driven prefabs (engine, wagons, crash effects, camera mount) and the
start fractions the game places them at."""

import json
import os

from scenegen import rolling_stock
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
# The chase camera's place behind the engine's centre and its look down (the scene's camera has a
# vertical angle of CHASE_FOV degrees).
CHASE_MOUNT = (0, 9.5, -21.0)
CHASE_PITCH = (17, 0, 0)
CHASE_FOV = 50


# Dust from the wheels on either side while the brake is held at speed (BrakeDust turns it on
# and off).
BRAKE_DUST = {"type": "ParticleEmitter", "emitting": False, "rate": 40.0, "life": 1.8,
              "startSize": 0.8, "endSize": 4.0, "rise": 1.2, "spread": 3.0, "inherit": 0.3,
              "drag": 1.6, "color": [0.66, 0.6, 0.5], "opacity": 0.5, "fadeIn": 0.1,
              "nearFadeStart": 10.0, "nearFadeEnd": 4.0, "floor": 0.0, "seed": 11,
              "maxParticles": 96}


def crash_emitters(big):
    """A wreck's smoke rising from it, and a spray of sparks when it happens."""
    smoke = obj("WreckSmoke", pos=(0, 3.5, 0), comps=[{
        "type": "ParticleEmitter", "rate": 7.0 if big else 3.0, "burst": 10 if big else 4,
        "life": 5.0, "startSize": 2.0, "endSize": 9.0, "rise": 2.2, "spread": 1.4,
        "wind": [0.8, 0.0, 0.4], "drag": 0.6, "color": [0.26, 0.25, 0.25], "opacity": 0.7,
        "fadeIn": 0.05, "nearFadeStart": 14.0, "nearFadeEnd": 5.0, "seed": 23,
        "maxParticles": 64}])
    dust = obj("WreckDust", pos=(0, 0.6, 0), comps=[{
        "type": "ParticleEmitter", "rate": 0.0, "burst": 24 if big else 10, "life": 2.5,
        "startSize": 1.0, "endSize": 5.0, "rise": 0.8, "spread": 5.0, "drag": 1.5,
        "color": [0.6, 0.55, 0.47], "opacity": 0.5, "nearFadeStart": 10.0, "nearFadeEnd": 4.0,
        "floor": 0.0, "seed": 29, "maxParticles": 32}])
    return [smoke, dust]


def crash_objects(length_, big=True):
    """Child 0 (a solid collider with smoke, dust and debris) and child 1 (fire and sparks)."""
    debris = [part("Debris", "box", (0.3, 0.28, 0.26), (1.9, 0.4, 3.0), (1.2, 0.5, 0.9),
                   rot=(10, 30, 15), static=False, shadow=False),
              part("Debris", "box", (0.2, 0.2, 0.2), (-2.1, 0.3, -1.0), (0.8, 0.4, 1.6),
                   rot=(0, -20, 25), static=False, shadow=False),
              part("Debris", "cylinder", (0.15, 0.15, 0.15), (2.3, 0.4, -3.2), (0.9, 0.2, 0.9),
                   rot=(80, 0, 0), static=False, shadow=False, segments=8)]
    c0 = obj("CrashSmoke", active=False,
             comps=[{"type": "BoxCollider", "center": [0, 1.9, 0], "size": [3.0, 3.2, length_ - 0.5]}],
             children=crash_emitters(big) + (debris if big else debris[:1]))
    sparks = []
    for i, (x, z) in enumerate([(0.6, 2.5), (-0.7, 0.0), (0.2, -2.5)]):
        sparks.append(part("Fire", "cone", (1.0, 0.45 + 0.15 * i, 0.05), (x, 3.6, z),
                           (1.4, 2.4, 1.4), static=False, emissive=True, shadow=False,
                           segments=6))
    sparks.append(obj("Sparks", pos=(0, 1.2, 3.5), comps=[{
        "type": "ParticleEmitter", "rate": 6.0, "burst": 40, "life": 0.9, "startSize": 0.25,
        "endSize": 0.1, "rise": 4.0, "spread": 7.0, "drag": 0.4, "gravity": 9.8,
        "color": [1.0, 0.75, 0.3], "opacity": 1.0, "fadeIn": 0.0, "additive": True,
        "nearFadeStart": 6.0, "nearFadeEnd": 2.0, "floor": 0.0, "seed": 31,
        "maxParticles": 64}]))
    c1 = obj("CrashFire", active=False, children=sparks)
    return c0, c1


def engine_parts(t):
    parts = rolling_stock.engine_parts(t, GAP)
    rolling_stock.check_clearance(t["name"], parts)
    return parts


def wagon_parts(t, L, last=False):
    parts = rolling_stock.wagon_parts(t, L, GAP, last)
    rolling_stock.check_clearance(t["name"] + " wagon", parts)
    return parts


def headlight():
    """The engine's headlights after dark: a beam from the front, tipped down onto the track so
    that the rails and ballast ahead lie in a pool of light."""
    return obj("Headlight", pos=(0, 2.8, ENGINE_LEN / 2 + 0.3), rot=(12, 0, 0), comps=[
        {"type": "Lamps", "color": [1.0, 0.95, 0.82], "intensity": 14.0, "range": 70.0,
         "spotAngle": 22.0}])


def build_train(index, t):
    n, wl = t["coaches"]["count"], t["coaches"]["length"]
    c0, c1 = crash_objects(ENGINE_LEN)
    # The chase camera: far enough back and high enough that the whole engine stands above the
    # driving controls (the bottom 28% of the picture at every landscape aspect) and the track
    # ahead runs up to the horizon at about 70%.
    mount = obj("CameraMount", pos=CHASE_MOUNT, rot=CHASE_PITCH)
    engine = obj("Engine", oid="engine", tag="Train", comps=[
        {"type": "PathFollower", "followSpeed": 0.0, "startPosition": FOREST_START},
        {"type": "Rigidbody", "mass": 50.0, "isKinematic": True, "useGravity": False},
        trigger((3.0, 3.8, ENGINE_LEN), (0, 2.3, 0)),
        {"type": "TrainController", "gameManagerScript": ref("gm", "GameManager"),
         "reduceSpeedText": ref("reduceSpeedText")},
    ], children=[c0, c1, mount, headlight()] + engine_parts(t) + [
        obj("BrakeDust", pos=(x, 0.4, -1.0),
            comps=[dict(BRAKE_DUST, seed=BRAKE_DUST["seed"] + k), {"type": "BrakeDust"}])
        for k, x in enumerate((-1.7, 1.7))])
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
        ], children=[w0] + wagon_parts(t, wl, last=k == n - 1)))
        lead, lead_len = wid, wl
    root = obj("Train%d" % (index + 1), oid="train", active=False, children=[engine] + wagons)
    return root, n


def coach_offsets(t):
    """Each coach's centre behind the engine's centre, as the couplings space them when driven."""
    n, wl = t["coaches"]["count"], t["coaches"]["length"]
    out, z = [], ENGINE_LEN / 2 + GAP + wl / 2
    for _ in range(n):
        out.append(round(z, 3))
        z += wl + GAP
    return out


def display_length(t):
    """From the engine's front buffer to the last coach's end."""
    n, wl = t["coaches"]["count"], t["coaches"]["length"]
    return ENGINE_LEN + n * (GAP + wl)


def display_model(index, t):
    """The train as the menus show it (the shop's carousel, the cut-scene, the backdrops): the
    driven engine's own parts with every coach coupled behind as the level drives them, the
    engine's centre at the origin facing +Z."""
    wl = t["coaches"]["length"]
    offsets = coach_offsets(t)
    coaches = [obj("Coach%d" % (k + 1), pos=(0, 0, -z),
                   children=wagon_parts(t, wl, last=k == len(offsets) - 1))
               for k, z in enumerate(offsets)]
    return obj("TrainModel%d" % index, oid="model", children=engine_parts(t) + coaches)


# The driver's cab of each kind of engine, in the engine's own space: the shell parts of the
# engine that enclose the driver's eye (left out of the cab view), the cab's box (back and front
# z, floor and roof y, half width), the window band's bottom and top y, and the eye.
CABS = {
    "steam": dict(drop={"Cab", "CabRoof", "CabGlass"}, z=(-5.2, -1.9), y=(1.62, 4.35),
                  half=1.45, window=(3.3, 4.1), eye=(0, 3.95, -4.2)),
    "diesel": dict(drop={"Cab", "CabRoof", "CabGlass"}, z=(-5.9, -2.3), y=(1.53, 4.43),
                   half=1.45, window=(3.4, 4.3), eye=(0, 4.1, -5.0)),
    "electric": dict(drop={"Body", "Band", "Roof", "FrontGlass", "RearGlass"}, z=(2.6, 6.7),
                     y=(1.35, 4.25), half=1.5, window=(2.95, 3.85), eye=(0, 3.45, 4.0)),
    "express": dict(drop={"Body", "Windscreen", "Roof", "Stripe"}, z=(-2.6, 1.8), y=(1.3, 4.0),
                    half=1.5, window=(2.7, 3.75), eye=(0, 3.5, -0.8)),
}
# Every cab view puts its driver's eye here, where the cut-scene's cab camera stands: on the line
# ahead of the train at the platform, out of the other shots.
CAB_EYE = (0, 3.5, 52.0)


def cab_parts(t, cab):
    """The inside of the cab: walls in the body colour with the window band open, the floor and
    the roof, and the driver's desk with its gauges and lever."""
    b, tr, rf = t["colours"]["body"], t["colours"]["trim"], t["colours"]["roof"]
    (z0, z1), (y0, y1), hw, (wb, wt) = cab["z"], cab["y"], cab["half"], cab["window"]
    zc, ln, th = (z0 + z1) / 2, z1 - z0, 0.1
    wall = tuple(min(1.0, c * 0.8 + 0.12) for c in b)
    dyn = dict(static=False, shadow=False)
    p = [part("CabFloor", "box", (0.18, 0.16, 0.14), (0, y0, zc), (2 * hw, th, ln), **dyn),
         part("CabCeiling", "box", rf, (0, y1, zc), (2 * hw + th, th, ln + th), **dyn),
         part("CabBack", "box", wall, (0, (y0 + y1) / 2, z0), (2 * hw, y1 - y0, th), **dyn),
         part("CabFrontLow", "box", wall, (0, (y0 + wb) / 2, z1), (2 * hw, wb - y0, th), **dyn),
         part("CabFrontHigh", "box", wall, (0, (wt + y1) / 2, z1), (2 * hw, y1 - wt, th), **dyn),
         part("CabPillarC", "box", wall, (0, (wb + wt) / 2, z1), (0.12, wt - wb, th), **dyn)]
    for side, x in (("L", -hw), ("R", hw)):
        p += [part("CabSide%sLow" % side, "box", wall, (x, (y0 + wb) / 2, zc), (th, wb - y0, ln),
                   **dyn),
              part("CabSide%sHigh" % side, "box", wall, (x, (wt + y1) / 2, zc), (th, y1 - wt, ln),
                   **dyn),
              part("CabPillar%sFront" % side, "box", wall, (x * 0.9, (wb + wt) / 2, z1 - 0.1),
                   (0.3, wt - wb, 0.2), **dyn),
              part("CabPillar%sBack" % side, "box", wall, (x, (wb + wt) / 2, z0 + 0.6),
                   (th, wt - wb, 0.3), **dyn)]
    # The desk stands below the window's sill, its top tilted towards the driver.
    top, desk_z = wb - 0.35, z1 - 0.5
    p.append(part("Desk", "box", (0.16, 0.17, 0.2), (0, top - 0.3, desk_z), (2 * hw - 0.3, 0.6, 0.8),
                  rot=(-20, 0, 0), **dyn))
    for k, (x, col) in enumerate(((-0.75, (0.95, 0.95, 0.85)), (-0.3, (0.95, 0.6, 0.2)),
                                  (0.15, (0.5, 0.9, 0.6)))):
        p.append(part("Gauge%d" % (k + 1), "cylinder", col, (x, top + 0.03, desk_z - 0.05),
                      (0.3, 0.04, 0.3), rot=(-20, 0, 0), emissive=True, segments=12, **dyn))
    p.append(part("Lever", "box", tr, (0.8, top + 0.2, desk_z - 0.2), (0.08, 0.5, 0.08),
                  rot=(-25, 0, 0), **dyn))
    p.append(part("LeverKnob", "sphere", (0.9, 0.85, 0.7), (0.8, top + 0.44, desk_z - 0.31),
                  (0.14, 0.14, 0.14), segments=8, **dyn))
    return p


def cab_view(index, t):
    """The engine as its driver sees it: the engine's parts outside the cab and the cab's inside,
    placed so that the driver's eye is at CAB_EYE."""
    cab = CABS[t["engine"]]
    outside = [p for p in engine_parts(t) if p["name"] not in cab["drop"]]
    ex, ey, ez = cab["eye"]
    return obj("CabView%d" % index, pos=(CAB_EYE[0] - ex, CAB_EYE[1] - ey, CAB_EYE[2] - ez),
               children=outside + cab_parts(t, cab))
