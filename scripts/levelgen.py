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

In a level prefab, the static scenery meshes that nothing refers to (no id, no other component,
no children) are folded into one StaticMeshes component per group instead of one object each.

Units are metres and seconds; the follow speed is metres per second (the speed slider runs to
30, 108 km/h). Coordinates: +Y up, +Z the start heading, yaw turns +Z towards +X (right).
"""

import argparse
import json
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

# ------------------------------------------------------------------------------------------------
# Game facts the content must agree with
# ------------------------------------------------------------------------------------------------

# Engine start fractions the game writes for city levels (trains 0/1, trains 2/3). The route is
# laid so that these fractions land on the level's start straight.
CITY_START = {
    1: (0.2505, 0.255), 2: (0.07, 0.0763), 3: (0.0463, 0.0473), 4: (0.208, 0.223),
    5: (0.0972, 0.104), 6: (0.00454, 0.00485), 7: (0.01073, 0.0115), 8: (0.00726, 0.00777),
    9: (0.0122, 0.013), 10: (0.00726, 0.00777),
}
# Forest levels keep the start position the scene gives each engine's follower.
FOREST_START = 0.04
# Track behind the engine's start, at least: the longest train (engine and five wagons).
MIN_LEAD = 90.0
RAIL_Y = 0.5          # rail tops (the path) above the ground
VISIBLE_RUNOUT = 320  # drawn track beyond the end of the route
CROSSING_WAIT = 12.0  # seconds from the crossing start until the barriers are down
SLIDER_MAX = 30.0
# The speedometer component (src/gameplay/speed_readout.*) is placed once the gameplay
# registration lists it; until then the speed panel is left out of the scene.
SPEED_READOUT = True

# ------------------------------------------------------------------------------------------------
# Small vector helpers (tuples)
# ------------------------------------------------------------------------------------------------


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def length(a):
    return math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-9 else (0.0, 0.0, 1.0)


def heading_vec(yaw_deg):
    y = math.radians(yaw_deg)
    return (math.sin(y), 0.0, math.cos(y))


def right_of(f):
    r = (f[2], 0.0, -f[0])
    return norm(r)


def yaw_of(f):
    return math.degrees(math.atan2(f[0], f[2]))


def look_rotation(frm, to):
    """Euler degrees (x pitch, y yaw, 0) of a camera at `frm` looking at `to`."""
    d = norm(sub(to, frm))
    return [round(math.degrees(math.asin(max(-1.0, min(1.0, -d[1])))), 3),
            round(yaw_of(d), 3), 0.0]


def r3(v, nd=3):
    return [round(float(x), nd) for x in v]


# ------------------------------------------------------------------------------------------------
# Centripetal Catmull-Rom, as the engine's Path samples it (used to measure the route exactly)
# ------------------------------------------------------------------------------------------------


def _cr_point(p0, p1, p2, p3, t):
    def tj(ti, a, b):
        return ti + max(length(sub(b, a)), 1e-6) ** 0.5
    t0 = 0.0
    t1 = tj(t0, p0, p1)
    t2 = tj(t1, p1, p2)
    t3 = tj(t2, p2, p3)
    u = t1 + (t2 - t1) * t

    def lerp(a, b, ta, tb):
        if abs(tb - ta) < 1e-12:
            return a
        return add(mul(a, (tb - u) / (tb - ta)), mul(b, (u - ta) / (tb - ta)))
    a1 = lerp(p0, p1, t0, t1)
    a2 = lerp(p1, p2, t1, t2)
    a3 = lerp(p2, p3, t2, t3)
    b1 = lerp(a1, a2, t0, t2)
    b2 = lerp(a2, a3, t1, t3)
    return lerp(b1, b2, t1, t2)


def sample_curve(points, step=0.5):
    """Dense samples (distance, position) along the Catmull-Rom curve through `points`."""
    pts = list(points)
    ext = [sub(mul(pts[0], 2), pts[1])] + pts + [sub(mul(pts[-1], 2), pts[-2])]
    out = [(0.0, pts[0])]
    s = 0.0
    prev = pts[0]
    for i in range(1, len(ext) - 2):
        p0, p1, p2, p3 = ext[i - 1], ext[i], ext[i + 1], ext[i + 2]
        n = max(2, int(math.ceil(length(sub(p2, p1)) / step)))
        for k in range(1, n + 1):
            q = _cr_point(p0, p1, p2, p3, k / n)
            s += length(sub(q, prev))
            prev = q
            out.append((s, q))
    return out


class Track:
    """A sampled path: position and heading by distance."""

    def __init__(self, points, step=0.5):
        self.points = points
        self.samples = sample_curve(points, step)
        self.length = self.samples[-1][0]
        self.step = self.length / (len(self.samples) - 1)

    def _index(self, d):
        d = max(0.0, min(self.length, d))
        lo, hi = 0, len(self.samples) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.samples[mid][0] <= d:
                lo = mid
            else:
                hi = mid
        return lo, d

    def pos(self, d):
        i, d = self._index(d)
        s0, p0 = self.samples[i]
        s1, p1 = self.samples[min(i + 1, len(self.samples) - 1)]
        t = 0.0 if s1 <= s0 else (d - s0) / (s1 - s0)
        return add(p0, mul(sub(p1, p0), t))

    def fwd(self, d):
        a = self.pos(d - 1.0)
        b = self.pos(d + 1.0)
        return norm(sub(b, a))

    def flat_fwd(self, d):
        f = self.fwd(d)
        return norm((f[0], 0.0, f[2]))


# ------------------------------------------------------------------------------------------------
# Scene objects
# ------------------------------------------------------------------------------------------------


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, oid=None, tag=None,
        active=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    tr = {}
    if pos is not None:
        tr["position"] = r3(pos)
    if rot is not None and any(abs(x) > 1e-6 for x in rot):
        tr["rotation"] = r3(rot)
    if scale is not None:
        tr["scale"] = r3(scale) if isinstance(scale, (list, tuple)) else round(scale, 3)
    if tr:
        o["transform"] = tr
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(shape, color, static=True, emissive=False, shadow=None, segments=None, path=None):
    c = {"type": "MeshRenderer", "mesh": shape, "color": r3(color)}
    if emissive:
        c["emissive"] = True
    if static:
        c["isStatic"] = True
    if shadow is not None:
        c["castShadow"] = shadow
    elif static:
        c["castShadow"] = False
    if segments:
        c["segments"] = segments
    if path:
        c["path"] = {"ref": path, "component": "Path"}
    return c


def part(name, shape, color, pos, scale, rot=None, static=True, emissive=False, shadow=None,
         segments=None):
    return obj(name, pos=pos, rot=rot, scale=scale,
               comps=[mesh(shape, color, static, emissive, shadow, segments)])


def trigger(size, center=(0, 0, 0)):
    return {"type": "BoxCollider", "center": r3(center), "size": r3(size), "isTrigger": True}


def ref(i, comp=None):
    r = {"ref": i}
    if comp:
        r["component"] = comp
    return r


def call(target, comp, op, arg=None):
    b = {"target": ref(target, comp), "call": op}
    if arg is not None:
        b["arg"] = arg
    return b


# ------------------------------------------------------------------------------------------------
# Route: the level source read into track geometry and feature positions
# ------------------------------------------------------------------------------------------------

JUNCTION_ANGLE = 22.0
JUNCTION_RADIUS = 360.0
RAMP = 110.0
BRIDGE_HEIGHT = 7.0


class Route:
    """Turtle walk of the source words. Distances are route distances, 0 at the engine start."""

    def __init__(self, words):
        self.segments = []   # (kind, start, length, yaw0, turn_deg) kind: straight/curve
        self.features = []   # dicts with "kind" and "at"
        self.elev = []       # (start, end, height) raised stretches, ramps included
        self.s = 0.0
        self.yaw = 0.0
        for w in words:
            self.word(w.split())
        self.end = self.s

    def straight(self, l):
        self.segments.append(("straight", self.s, l, self.yaw, 0.0))
        self.s += l

    def curve(self, side, deg, radius):
        turn = deg if side == "right" else -deg
        l = math.radians(deg) * radius
        self.segments.append(("curve", self.s, l, self.yaw, turn))
        self.s += l
        self.yaw += turn

    def word(self, w):
        k = w[0]
        if k == "straight":
            self.straight(float(w[1]))
        elif k == "curve":
            self.curve(w[1], float(w[2]), float(w[3]))
        elif k == "junction":
            side, kind = w[1], w[2]
            self.features.append({"kind": "junction", "at": self.s, "side": side, "how": kind})
            self.curve(side, JUNCTION_ANGLE, JUNCTION_RADIUS)
        elif k == "speed":
            self.features.append({"kind": "speed", "at": self.s, "len": float(w[1])})
        elif k == "cutting":
            self.features.append({"kind": "cutting", "at": self.s, "len": float(w[1])})
        elif k == "crossing":
            cars = int(w[1])
            approach = float(w[2]) if len(w) > 2 else 200.0
            self.features.append({"kind": "crossing", "at": self.s + 30.0, "cars": cars,
                                  "approach": approach})
            self.straight(60.0)
        elif k == "bridge":
            l = float(w[1])
            start = self.s
            self.straight(RAMP + l + RAMP)
            self.elev.append((start, self.s, BRIDGE_HEIGHT))
            self.features.append({"kind": "bridge", "at": start + RAMP, "len": l})
        elif k == "station":
            l = float(w[1])
            self.features.append({"kind": "station", "at": self.s, "len": l})
            self.straight(l)
        else:
            raise SystemExit("unknown route word: " + " ".join(w))

    def height(self, s):
        for a, b, h in self.elev:
            if a <= s <= b:
                if s < a + RAMP:
                    t = (s - a) / RAMP
                elif s > b - RAMP:
                    t = (b - s) / RAMP
                else:
                    t = 1.0
                return h * (0.5 - 0.5 * math.cos(math.pi * t))
        return 0.0

    def control_points(self, lead, extra):
        """Control points of the whole line, from `lead` behind the start to `extra` past the
        visible run-out, in world space (the start at the origin, heading +Z)."""
        pts = []
        # Lead-in: straight, behind the start.
        n = max(2, int(math.ceil(lead / 25.0)))
        for i in range(n):
            s = -lead + lead * i / n
            pts.append((0.0, RAIL_Y, s))
        pos = (0.0, 0.0, 0.0)
        for kind, s0, l, yaw0, turn in self.segments + [
                ("straight", self.end, VISIBLE_RUNOUT, self.yaw, 0.0)]:
            if kind == "straight":
                n = max(1, int(math.ceil(l / 20.0)))
                f = heading_vec(yaw0)
                for i in range(n):
                    p = add(pos, mul(f, l * i / n))
                    pts.append((p[0], RAIL_Y + self.height(s0 + l * i / n), p[2]))
                pos = add(pos, mul(f, l))
            else:
                n = max(2, int(math.ceil(l / 8.0)))
                radius = l / math.radians(abs(turn))
                side = 1.0 if turn > 0 else -1.0
                f0 = heading_vec(yaw0)
                centre = add(pos, mul(right_of(f0), radius * side))
                start = pos
                for i in range(n):
                    a = math.radians(turn * i / n)
                    p = rotate_about(start, centre, a)
                    pts.append((p[0], RAIL_Y + self.height(s0 + l * i / n), p[2]))
                pos = rotate_about(start, centre, math.radians(turn))
        f = heading_vec(self.yaw)
        pts.append((pos[0], RAIL_Y, pos[2]))
        if extra > 0:
            steps = max(1, int(math.ceil(extra / 400.0)))
            for i in range(1, steps + 1):
                p = add(pos, mul(f, extra * i / steps))
                pts.append((p[0], RAIL_Y, p[2]))
        return pts

    def curvature_near(self, s, margin):
        for kind, s0, l, _, _ in self.segments:
            if kind == "curve" and s0 - margin < s < s0 + l + margin:
                return True
        return False


def rotate_about(p, c, a):
    """Rotates p about the vertical axis through c by yaw angle a (radians, right-positive)."""
    dx, dz = p[0] - c[0], p[2] - c[2]
    # yaw rotation: +Z towards +X
    ca, sa = math.cos(a), math.sin(a)
    x = dx * ca + dz * sa
    z = -dx * sa + dz * ca
    return (c[0] + x, p[1], c[2] + z)


# ------------------------------------------------------------------------------------------------
# Occupancy: keeps scenery off the track, roads, rivers and branches
# ------------------------------------------------------------------------------------------------


class Occupancy:
    CELL = 4.0

    def __init__(self):
        self.cells = set()

    def _key(self, x, z):
        return (int(math.floor(x / self.CELL)), int(math.floor(z / self.CELL)))

    def mark_disc(self, x, z, r):
        c = self.CELL
        for i in range(int(math.floor((x - r) / c)), int(math.floor((x + r) / c)) + 1):
            for j in range(int(math.floor((z - r) / c)), int(math.floor((z + r) / c)) + 1):
                cx, cz = (i + 0.5) * c, (j + 0.5) * c
                if (cx - x) ** 2 + (cz - z) ** 2 <= (r + c * 0.71) ** 2:
                    self.cells.add((i, j))

    def mark_line(self, pts, r):
        for a, b in zip(pts, pts[1:]):
            d = length(sub(b, a))
            n = max(1, int(d / 2.0))
            for k in range(n + 1):
                p = add(a, mul(sub(b, a), k / n))
                self.mark_disc(p[0], p[2], r)

    def free(self, x, z, r):
        c = self.CELL
        for i in range(int(math.floor((x - r) / c)), int(math.floor((x + r) / c)) + 1):
            for j in range(int(math.floor((z - r) / c)), int(math.floor((z + r) / c)) + 1):
                if (i, j) in self.cells:
                    return False
        return True


# ------------------------------------------------------------------------------------------------
# Level building
# ------------------------------------------------------------------------------------------------

CITY_PALETTE = [(0.78, 0.72, 0.62), (0.66, 0.42, 0.33), (0.55, 0.58, 0.62), (0.85, 0.82, 0.74),
                (0.48, 0.52, 0.58), (0.72, 0.55, 0.40), (0.60, 0.64, 0.56), (0.82, 0.66, 0.52),
                (0.40, 0.44, 0.50), (0.90, 0.88, 0.84)]
CAR_COLOURS = [(0.85, 0.12, 0.1), (0.1, 0.3, 0.8), (0.95, 0.8, 0.1), (0.15, 0.6, 0.25),
               (0.9, 0.9, 0.92), (0.2, 0.2, 0.22), (0.95, 0.45, 0.1)]
WHITE = (0.95, 0.95, 0.95)
RED = (0.85, 0.08, 0.06)
POST = (0.35, 0.36, 0.38)


class LevelBuilder:
    def __init__(self, name, src, number, theme):
        self.name = name
        self.src = src
        self.number = number
        self.theme = theme
        self.rng = random.Random(src.get("seed", number * 7919 + (0 if theme == "city" else 17)))
        self.route = Route(src["route"])
        self.occ = Occupancy()
        self.static = []    # scenery objects (static)
        self.dynamic = []   # moving or switching objects
        self.triggers = []  # track volumes
        self.lines = {}     # LevelLines fields
        self.points = []    # point groups
        self.ids = set()
        self.warnings = []
        self.counter = 0

    def uid(self, base):
        self.counter += 1
        i = "%s%d" % (base, self.counter)
        self.ids.add(i)
        return i

    # --- geometry -------------------------------------------------------------------------------

    def lay_line(self):
        r = self.route
        driven = r.end + VISIBLE_RUNOUT
        if self.theme == "city":
            f01, f23 = CITY_START[self.number]
        else:
            f01 = f23 = FOREST_START
        f = f01
        lead = f * driven / (1.0 - f)
        extra = 0.0
        if lead < MIN_LEAD:
            lead = MIN_LEAD
            extra = lead / f - lead - driven
        # Measure with the real curve and correct the lead (or the invisible run-out beyond the
        # drawn track) until the start fraction lands on route distance 0.
        for _ in range(8):
            pts = r.control_points(lead, extra)
            tr = Track(pts)
            err = f * tr.length - lead
            if abs(err) < 0.01:
                break
            if extra > 0:
                extra += err / f
            else:
                lead += err / (1.0 - f)
        self.lead, self.extra, self.track = lead, extra, tr
        self.f01, self.f23 = f01, f23
        self.start23 = f23 * tr.length - lead
        vis_pts = list(pts)
        if extra > 0:
            # the drawn track stops at the visible run-out
            cut = len(pts) - max(1, int(math.ceil(extra / 400.0)))
            vis_pts = pts[:cut]
        self.vis_pts = vis_pts
        self.vis_track = Track(vis_pts, 1.0)

    def at(self, s):
        """Position and flat forward at route distance s (0 = engine start, trains 0/1)."""
        d = s + self.lead
        return self.track.pos(d), self.track.flat_fwd(d)

    def frame(self, s, lateral=0.0, up=0.0, ahead=0.0):
        p, f = self.at(s)
        r = right_of(f)
        return add(add(add(p, mul(r, lateral)), mul(f, ahead)), (0.0, up, 0.0)), f

    # --- building blocks ------------------------------------------------------------------------

    def track_objects(self):
        line = obj("Line", oid="line", comps=[{
            "type": "Path", "points": [r3(p) for p in self.track.points], "mode": "catmullRom",
            "sampleSpacing": 1.0}])
        self.line_obj = line
        vis = obj("Track", oid="trackPath", comps=[
            {"type": "Path", "points": [r3(p) for p in self.vis_pts], "mode": "catmullRom",
             "sampleSpacing": 1.0},
            mesh("track", (1, 1, 1), static=True, path="trackPath")])
        self.static.append(vis)
        self.occ.mark_line(self.vis_track.points, 9.0)
        # embankments under the ramps (the bridge deck spans the middle)
        spans = [(x["at"] - 4, x["at"] + x["len"] + 4) for x in self.features("bridge")]
        for a, b, h in self.route.elev:
            s = a + 5
            while s < b - 5:
                y = self.route.height(s)
                if y > 0.6 and not any(lo <= s <= hi for lo, hi in spans):
                    p, f = self.at(s)
                    self.static.append(part("Embankment", "box", (0.45, 0.38, 0.28),
                                            (p[0], (y + 0.1) / 2, p[2]),
                                            (6.5 + y * 0.6, y + 0.1, 10.5),
                                            rot=(0, yaw_of(f), 0)))
                s += 10.0

    def features(self, kind):
        return [f for f in self.route.features if f["kind"] == kind]

    def sign_post(self, s, lateral, board_parts, name):
        p, f = self.frame(s, lateral)
        yaw = yaw_of(f) + 180.0  # the board faces the oncoming train
        children = [part("Post", "cylinder", POST, (0, 1.6, 0), (0.15, 3.2, 0.15), segments=6)]
        children += board_parts
        o = obj(name, pos=p, rot=(0, yaw, 0), children=children)
        self.static.append(o)

    def arrow_sign(self, s, side):
        # Blue board with a yellow arrow pointing to the button to hold. The board faces the
        # train (local -Z towards it after the yaw flip), so the train's right is local -X.
        d = -1.0 if side == "right" else 1.0
        parts = [part("Board", "box", (0.1, 0.25, 0.7), (0, 3.6, 0), (2.4, 1.4, 0.12)),
                 part("Shaft", "box", (1.0, 0.85, 0.1), (-0.2 * d, 3.6, 0.08),
                      (1.2, 0.32, 0.05), emissive=True),
                 part("Head", "cone", (1.0, 0.85, 0.1), (0.75 * d, 3.6, 0.08),
                      (0.8, 0.6, 0.05), rot=(0, 0, -90 * d), emissive=True, segments=4)]
        self.sign_post(s, 3.9, parts, "JunctionSign")
        # a second, closer repeater on a gantry-like low post
        self.sign_post(s + 80, 3.9, [p for p in parts], "JunctionSign")

    def speed_sign(self, s, end=False):
        parts = [part("Ring", "cylinder", RED, (0, 3.6, 0), (1.5, 0.08, 1.5), rot=(90, 0, 0),
                      segments=20),
                 part("Face", "cylinder", WHITE, (0, 3.6, 0.05), (1.15, 0.08, 1.15),
                      rot=(90, 0, 0), segments=20)]
        if end:
            parts = [part("Face", "cylinder", WHITE, (0, 3.6, 0), (1.3, 0.08, 1.3),
                          rot=(90, 0, 0), segments=20),
                     part("Bar", "box", (0.15, 0.15, 0.15), (0, 3.6, 0.1), (1.2, 0.12, 0.04),
                          rot=(0, 0, 45))]
        else:
            # "10": a one and a zero of black bars
            k = (0.08, 0.08, 0.08)
            z = 0.1
            parts += [part("One", "box", k, (0.22, 3.6, z), (0.09, 0.55, 0.03)),
                      part("ZeroL", "box", k, (-0.02, 3.6, z), (0.08, 0.55, 0.03)),
                      part("ZeroR", "box", k, (-0.3, 3.6, z), (0.08, 0.55, 0.03)),
                      part("ZeroT", "box", k, (-0.16, 3.84, z), (0.36, 0.08, 0.03)),
                      part("ZeroB", "box", k, (-0.16, 3.36, z), (0.36, 0.08, 0.03))]
        self.sign_post(s, 3.9, parts, "SpeedEndSign" if end else "SpeedSign")

    def volume(self, name, s, size, tag=None, comps=None, oid=None, lateral=0.0):
        p, f = self.frame(s, lateral)
        c = [trigger(size, (0, size[1] / 2 - 0.3, 0))] + (comps or [])
        o = obj(name, pos=p, rot=(0, yaw_of(f), 0), comps=c, tag=tag, oid=oid)
        self.triggers.append(o)
        return o

    # --- features -------------------------------------------------------------------------------

    def speed_zone(self, ft):
        a, l = ft["at"], ft["len"]
        self.speed_sign(a - 70.0)
        self.speed_sign(a + l + 5.0, end=True)
        # heads-up at the sign: the warning flashes for two seconds
        self.volume("SpeedAhead", a - 70.0, (6, 5, 2), comps=[
            {"type": "ReduceSpeedIndicator", "reduceSpeedText": ref("reduceSpeedText")}])
        n = max(1, int(math.ceil(l / 30.0)))
        for i in range(n):
            s = a + l * (i + 0.5) / n
            self.volume("SpeedZone", s, (7, 5, l / n + 0.5), tag="ReduceSpeed")

    def junction(self, ft, index):
        s, side, how = ft["at"], ft["side"], ft["how"]
        sgn = 1.0 if side == "right" else -1.0
        p, f = self.at(s)
        # the wrong branch: straight on, then bending away from the route
        bpts = []
        yaw = yaw_of(f)
        q = p
        for i in range(4):
            bpts.append(q)
            q = add(q, mul(heading_vec(yaw), 15.0))
        radius = 300.0
        centre_side = -sgn
        c = add(q, mul(right_of(heading_vec(yaw)), radius * centre_side))
        turn = -sgn * 14.0
        for i in range(1, 8):
            bpts.append(rotate_about(q, c, math.radians(turn * i / 7)))
        bpath = [(x[0], RAIL_Y, x[2]) for x in bpts]
        btrack = Track(bpath, 1.0)
        bid = self.uid("branch")
        self.static.append(obj("WrongBranch", oid=bid, comps=[
            {"type": "Path", "points": [r3(x) for x in bpath], "mode": "catmullRom"},
            mesh("track", (1, 1, 1), path=bid)]))
        self.occ.mark_line(bpath, 9.0)
        endd = btrack.length
        ep = btrack.pos(endd - 2.0)
        ef = btrack.fwd(endd - 2.0)
        # buffer stop and the wreck point in front of it
        self.static.append(obj("BufferStop", pos=(ep[0], 0, ep[2]), rot=(0, yaw_of(ef), 0),
                               children=[
                                   part("Beam", "box", RED, (0, 1.2, 0), (3.0, 0.6, 0.5)),
                                   part("StripeL", "box", WHITE, (-0.6, 1.2, -0.26),
                                        (0.4, 0.62, 0.02)),
                                   part("StripeR", "box", WHITE, (0.6, 1.2, -0.26),
                                        (0.4, 0.62, 0.02)),
                                   part("Block", "box", (0.3, 0.3, 0.32), (0, 0.5, 0.8),
                                        (3.2, 1.0, 1.6)),
                                   part("Lamp", "sphere", RED, (0, 1.9, 0), (0.3, 0.3, 0.3),
                                        emissive=True, segments=8)]))
        wp = btrack.pos(endd - 8.0)
        wreck = obj("WreckPoint", pos=wp, rot=(0, yaw_of(btrack.fwd(endd - 8.0)), 0),
                    tag="Destroyed", comps=[trigger((6, 5, 6), (0, 2.2, 0))])
        self.triggers.append(wreck)
        # points motor box and a lever at the switch
        lp = add(p, mul(right_of(f), -sgn * 3.4))
        self.static.append(part("PointMotor", "box", (0.2, 0.22, 0.25), (lp[0], 0.4, lp[2]),
                                (0.8, 0.6, 1.4), rot=(0, yaw, 0)))
        self.arrow_sign(s - 220.0, side)
        # accident camera: ahead of the switch, above the wrong branch, looking back at it
        cam_pos = add(add(p, mul(f, 48.0)), mul(right_of(f), -sgn * 24.0))
        cam_pos = (cam_pos[0], 13.0, cam_pos[2])
        look = add(p, mul(f, -4.0))
        cid = self.uid("accidentCam")
        self.dynamic.append(obj("AccidentCamera", oid=cid, pos=cam_pos,
                                rot=look_rotation(cam_pos, look)))
        # the trigger at the switch
        if how == "walk":
            gid = self.uid("walkPoints")
            kids = []
            dists = [0.0, 20.0, 40.0, 60.0, 80.0, 100.0, endd - 8.0]
            for i, d in enumerate(dists):
                wq = btrack.pos(min(d, endd - 8.0))
                kids.append(obj("WalkPoint%d" % i, pos=wq, comps=[trigger((1, 1, 1))]))
            self.dynamic.append(obj("WalkPoints", oid=gid, children=kids))
            self.points.append(ref(gid))
            op = "StartMovTrainLeft" if side == "left" else "StartMovTrainRight"
            event = call("gm", "GameManager", op, ref(gid))
        else:
            if how == "again":
                op = "RightStopsAgain"
            else:
                op = "LeftStops" if side == "left" else "RightStops"
            event = call("gm", "GameManager", op)
        self.volume("Junction", s + 2.0, (6, 5, 2), comps=[
            {"type": "ChangePath"},
            {"type": "ItemEvent", "InteractEvent": [event]}])
        if side == "left":
            self.lines["requiredLeftTurn"] = True
            self.lines["leftAccidentCameraPoint"] = ref(cid)
        else:
            self.lines["requiredRightTurn"] = True
            if how == "again":
                self.lines["rightAccidentCameraPoint2"] = ref(cid)
            else:
                self.lines["rightAccidentCameraPoint"] = ref(cid)
        if how != "walk":
            self.lines["isAccidenPoint"] = True

    def lamp(self, name, oid, pos, color, active):
        o = obj(name, oid=oid, pos=pos, active=active, comps=[
            mesh("sphere", color, static=False, emissive=True, shadow=False, segments=10)],
            scale=0.55)
        return o

    def crossing(self, ft):
        s = ft["at"]
        p, f = self.at(s)
        r = right_of(f)
        yaw = yaw_of(f)
        if self.route.curvature_near(s, 40.0):
            self.warnings.append("crossing at %.0f is near a curve" % s)
        # the road across the track
        road_pts = []
        for x in range(-160, 161, 20):
            q = add(p, mul(r, float(x)))
            road_pts.append((q[0], 0.04, q[2]))
        rid = self.uid("crossRoad")
        self.static.append(obj("CrossingRoad", oid=rid, comps=[
            {"type": "Path", "points": [r3(x) for x in road_pts], "mode": "catmullRom"},
            mesh("road", (1, 1, 1), path=rid)]))
        self.occ.mark_line(road_pts, 7.0)
        # crossing deck between the rails
        self.static.append(part("CrossingDeck", "box", (0.25, 0.25, 0.27),
                                (p[0], 0.22, p[2]), (5.0, 0.44, 6.4), rot=(0, yaw, 0)))

        def local(x, z, y=0.0):
            q = add(add(p, mul(r, x)), mul(f, z))
            return (q[0], y, q[2])

        # barriers: side 1 (left of the track) and side 2 (right)
        for i, (x, z, flip) in enumerate([(-6.0, -4.2, 0.0), (6.0, 4.2, 180.0)], start=1):
            bid = "cross%d" % i
            arm = obj("ArmPivot", oid=bid + "Arm", pos=(0, 1.1, 0), rot=(-80, 0, 0), children=[
                part("Arm", "box", WHITE, (0, 0, 3.6), (0.18, 0.18, 7.0), static=False,
                     shadow=False),
                part("ArmStripe", "box", RED, (0, 0, 1.8), (0.2, 0.2, 1.2), static=False,
                     shadow=False),
                part("ArmStripe", "box", RED, (0, 0, 4.4), (0.2, 0.2, 1.2), static=False,
                     shadow=False)])
            barrier = obj("Barrier%d" % i, oid=bid, pos=local(x, z), rot=(0, yaw + flip, 0),
                          comps=[{"type": "Animator", "enabled": False, "parameters": ["IsDown"],
                                  "parameter": "IsDown", "target": ref(bid + "Arm"),
                                  "offPosition": [0, 1.1, 0], "offRotation": [-80, 0, 0],
                                  "onPosition": [0, 1.1, 0], "onRotation": [0, 0, 0],
                                  "duration": 1.5}],
                          children=[part("Post", "box", (0.9, 0.9, 0.9), (0, 0.6, 0),
                                         (0.4, 1.2, 0.4), static=False, shadow=False), arm])
            self.dynamic.append(barrier)
            self.lines["cross%d" % i] = ref(bid)
            # road lamps beside the barrier, facing the road traffic
            lx = x - 1.2 if i == 1 else x + 1.2
            lz = z - 1.0 if i == 1 else z + 1.0
            base = local(lx, lz)
            self.static.append(part("RoadLampPost", "cylinder", POST, (base[0], 1.5, base[2]),
                                    (0.14, 3.0, 0.14), segments=6))
            self.static.append(part("RoadLampBack", "box", (0.1, 0.1, 0.1),
                                    (base[0], 2.6, base[2]), (0.6, 1.5, 0.6),
                                    rot=(0, yaw, 0)))
            red_id, green_id = "cross%dRed" % i, "cross%dGreen" % i
            self.dynamic.append(self.lamp("RoadRed%d" % i, red_id, (base[0], 3.05, base[2]),
                                          (1.0, 0.1, 0.05), True))
            self.dynamic.append(self.lamp("RoadGreen%d" % i, green_id,
                                          (base[0], 2.2, base[2]), (0.1, 1.0, 0.2), False))
            self.lines["cross%dRedLight" % i] = ref(red_id)
            self.lines["cross%dGreenLight" % i] = ref(green_id)
        # train signals: one at the stop line, one at the start of the approach
        approach = ft["approach"]
        for i, ds in enumerate([-16.0, -approach + 6.0], start=1):
            q, qf = self.frame(s + ds, 3.4)
            self.static.append(obj("TrainSignal%d" % i, pos=q, rot=(0, yaw_of(qf), 0),
                                   children=[
                                       part("Mast", "cylinder", POST, (0, 2.5, 0),
                                            (0.2, 5.0, 0.2), segments=6),
                                       part("Head", "box", (0.08, 0.08, 0.08), (0, 5.0, -0.1),
                                            (0.7, 1.7, 0.4))]))
            back = mul(qf, -0.35)
            rq = add(q, (back[0], 5.45, back[2]))
            gq = add(q, (back[0], 4.6, back[2]))
            red_id, green_id = "train%dRed" % i, "train%dGreen" % i
            self.dynamic.append(self.lamp("SignalRed%d" % i, red_id, rq, (1.0, 0.1, 0.05), True))
            self.dynamic.append(self.lamp("SignalGreen%d" % i, green_id, gq,
                                          (0.1, 1.0, 0.2), False))
            self.lines["train%dRedLight" % i] = ref(red_id)
            self.lines["train%dGreenLight" % i] = ref(green_id)
        # cross-buck warning sign at the approach
        self.sign_post(s - approach + 14.0, 3.9, [
            part("BuckA", "box", WHITE, (0, 3.5, 0), (2.2, 0.3, 0.06), rot=(0, 0, 35)),
            part("BuckB", "box", RED, (0, 3.5, 0.05), (2.2, 0.3, 0.06), rot=(0, 0, -35))],
            "CrossingSign")
        # stop line across the track where the train waits
        sp, sf = self.frame(s - 14.0)
        self.static.append(part("StopLine", "box", WHITE, (sp[0], RAIL_Y + 0.02, sp[2]),
                                (3.0, 0.04, 0.5), rot=(0, yaw_of(sf), 0)))
        # the two volumes
        self.volume("CrossingStart", s - approach, (7, 5, 2), tag="CrossingStart")
        self.volume("CrossingStopPoint", s - 14.0, (7, 5, 2), tag="CrossingStopPoint")
        # road traffic: crosses the track and vanishes well before the barriers come down
        cars = []
        plans = [(-1, 36.0, 0.5), (1, 30.0, 1.5), (-1, 52.0, 2.5), (1, 46.0, 3.5)]
        for k in range(ft["cars"]):
            side, dist, move = plans[k % len(plans)]
            speed = 11.0 + (k % 3)
            off = (dist + 24.0) / speed
            if move + off > CROSSING_WAIT - 1.0:
                self.warnings.append("car %d still on the road at %.1f s" % (k, move + off))
            # side -1: starts on the left, drives to the right (lane nearer the approach)
            x0 = side * dist
            lane = -1.6 if side < 0 else 1.6
            pos = local(x0, lane)
            heading = yaw + (90.0 if side < 0 else -90.0)
            cid = self.uid("car")
            col = CAR_COLOURS[(k + self.number) % len(CAR_COLOURS)]
            cars.append(ref(cid))
            self.dynamic.append(self.car(cid, pos, heading, col, speed, move, off))
        self.lines["trafficCars"] = cars
        cam = local(26.0, -18.0, 9.0)
        self.dynamic.append(obj("CrossAccidentCamera", oid="crossCam", pos=cam,
                                rot=look_rotation(cam, local(0, -4.0, 1.5))))
        self.lines["crossAccidentCameraPoint"] = ref("crossCam")

    def car(self, cid, pos, heading, col, speed, move, off, static_parked=False):
        st = static_parked
        kids = [part("Body", "box", col, (0, 0.75, 0), (1.8, 0.8, 4.2), static=st,
                     shadow=not st),
                part("Cabin", "box", (0.2, 0.25, 0.3), (0, 1.45, -0.2), (1.6, 0.65, 2.2),
                     static=st, shadow=False)]
        if not st:
            kids.append(part("Lights", "box", (1.0, 0.95, 0.7), (0, 0.8, 2.11),
                             (1.5, 0.18, 0.04), static=False, emissive=True, shadow=False))
        for wx in (() if st else (-0.85, 0.85)):
            for wz in (-1.3, 1.3):
                kids.append(part("Wheel", "cylinder", (0.08, 0.08, 0.08), (wx, 0.35, wz),
                                 (0.7, 0.25, 0.7), rot=(0, 0, 90), static=st, shadow=False,
                                 segments=10))
        if st:
            return obj("ParkedCar", pos=pos, rot=(0, heading, 0), children=kids)
        return obj("TrafficCar", oid=cid, tag="TrafficCar", pos=pos, rot=(0, heading, 0),
                   comps=[trigger((2.0, 1.8, 4.4), (0, 1.0, 0)),
                          {"type": "TrafficCar", "enabled": False, "speed": speed,
                           "moveTime": move, "offTime": round(off, 2)}],
                   children=kids)

    def bridge(self, ft):
        a, l = ft["at"], ft["len"]
        mid = a + l / 2
        p, f = self.at(mid)
        r = right_of(f)
        yaw = yaw_of(f)
        h = BRIDGE_HEIGHT
        # river (or, in the city, a canal) under the bridge
        width = l * 0.7
        river_col = (0.18, 0.36, 0.55) if self.theme == "forest" else (0.2, 0.33, 0.42)
        rpts = []
        phase = self.rng.uniform(0, 6.28)
        for x in range(-700, 701, 50):
            q = add(add(p, mul(r, float(x))), mul(f, 14.0 * (math.sin(x / 110.0 + phase)
                                                         - math.sin(phase))))
            rpts.append(q)
        for a1, b1 in zip(rpts, rpts[1:]):
            m = mul(add(a1, b1), 0.5)
            d = sub(b1, a1)
            self.static.append(part("River", "plane", river_col, (m[0], 0.03, m[2]),
                                    (width, 1, length(d) + 2.0), rot=(0, yaw_of(d), 0)))
            for side in (-1, 1):
                e = add(m, mul(right_of(norm(d)), side * (width / 2 + 1.5)))
                self.static.append(part("RiverBank", "box", (0.42, 0.36, 0.25),
                                        (e[0], 0.15, e[2]), (3.0, 0.3, length(d) + 2.0),
                                        rot=(0, yaw_of(d), 0)))
        self.occ.mark_line(rpts, width / 2 + 4.0)
        self.river_lines.append((rpts, width))
        # deck, girders and piers
        deck_y = RAIL_Y + h - 0.45
        s0 = a - 4
        s1 = a + l + 4
        n = max(2, int(math.ceil((s1 - s0) / 12.0)))
        for i in range(n):
            s = s0 + (s1 - s0) * (i + 0.5) / n
            q, qf = self.at(s)
            y = RAIL_Y + self.route.height(s) - 0.45
            seg = (s1 - s0) / n + 0.1
            self.static.append(part("Deck", "box", (0.5, 0.48, 0.45), (q[0], y - 0.4, q[2]),
                                    (5.4, 0.8, seg), rot=(0, yaw_of(qf), 0)))
            for side in (-1, 1):
                g = add(q, mul(right_of(qf), side * 2.9))
                self.static.append(part("Girder", "box", (0.25, 0.3, 0.45),
                                        (g[0], y + 0.7, g[2]), (0.35, 1.6, seg),
                                        rot=(0, yaw_of(qf), 0)))
        npier = max(2, int(l / 30.0) + 1)
        for i in range(npier + 1):
            s = a + l * i / npier
            q, qf = self.at(s)
            y = RAIL_Y + self.route.height(s) - 1.3
            self.static.append(part("Pier", "box", (0.55, 0.52, 0.48), (q[0], y / 2, q[2]),
                                    (4.5, y, 2.2), rot=(0, yaw_of(qf), 0)))
        _ = deck_y

    def station(self, ft):
        a, l = ft["at"], ft["len"]
        mid = a + l / 2
        p, f = self.at(mid)
        r = right_of(f)
        yaw = yaw_of(f)
        plat = add(p, mul(r, 4.3))
        self.static.append(part("Platform", "box", (0.62, 0.6, 0.56), (plat[0], 0.5, plat[2]),
                                (4.4, 1.0, l), rot=(0, yaw, 0)))
        edge = add(p, mul(r, 2.25))
        self.static.append(part("PlatformEdge", "box", (0.95, 0.85, 0.15),
                                (edge[0], 1.01, edge[2]), (0.3, 0.02, l), rot=(0, yaw, 0)))
        # canopy over the middle of the platform
        cl = l * 0.5
        for k in range(5):
            q = add(plat, mul(f, -cl / 2 + cl * k / 4))
            self.static.append(part("CanopyPost", "cylinder", (0.3, 0.3, 0.33),
                                    (q[0] + r[0] * 1.2, 2.5, q[2] + r[2] * 1.2),
                                    (0.2, 3.0, 0.2), segments=6))
        self.static.append(part("Canopy", "box", (0.6, 0.15, 0.12),
                                (plat[0] + r[0] * 0.3, 4.05, plat[2] + r[2] * 0.3),
                                (4.6, 0.2, cl), rot=(0, yaw, 0)))
        # station building behind the platform
        b = add(p, mul(r, 12.5))
        col = (0.78, 0.62, 0.45) if self.theme == "forest" else (0.75, 0.7, 0.64)
        self.static.append(part("StationHouse", "box", col, (b[0], 3.0, b[2]),
                                (9.0, 6.0, min(32.0, l * 0.35)), rot=(0, yaw, 0)))
        self.static.append(part("StationRoof", "box", (0.5, 0.18, 0.14), (b[0], 6.4, b[2]),
                                (10.0, 0.8, min(34.0, l * 0.35 + 2)), rot=(0, yaw, 0)))
        # name board on the platform
        nb = add(plat, mul(f, cl / 2 + 6))
        self.static.append(obj("NameBoard", pos=(nb[0], 0, nb[2]), rot=(0, yaw + 90, 0),
                               children=[
                                   part("Legs", "box", POST, (0, 1.8, 0), (2.6, 1.6, 0.12)),
                                   part("Board", "box", (0.1, 0.2, 0.55), (0, 2.9, 0),
                                        (3.2, 0.8, 0.14)),
                                   part("Stripe", "box", WHITE, (0, 2.9, 0), (2.8, 0.14, 0.16),
                                        emissive=True)]))
        self.occ.mark_disc(b[0], b[2], 24.0)
        self.occ.mark_line([add(p, mul(f, -l / 2)), add(p, mul(f, l / 2))], 16.0)
        # the stop point: two thirds along the platform, with a stop board beside it
        stop_s = a + l * 0.68
        self.volume("StopPoint", stop_s, (7, 5, 3), tag="StopPoint")
        self.sign_post(stop_s, -3.0, [
            part("Board", "box", (1.0, 0.85, 0.1), (0, 3.6, 0), (1.2, 1.2, 0.1), emissive=True),
            part("Mark", "box", (0.1, 0.1, 0.1), (0, 3.6, 0.06), (0.7, 0.18, 0.03))],
            "StopBoard")
        # approach speed zone up to the stop point, so a careful driver arrives gently
        self.station_stop = stop_s
        self.route.features.append({"kind": "speed", "at": stop_s - 320.0, "len": 330.0})

    def cutting(self, ft):
        a, l = ft["at"], ft["len"]
        s = a
        col = (0.34, 0.42, 0.22) if self.theme == "forest" else (0.45, 0.43, 0.36)
        while s < a + l:
            q, qf = self.at(s + 10)
            if self.route.height(s + 10) < 0.3:
                for side in (-1, 1):
                    e = add(q, mul(right_of(qf), side * 10.5))
                    self.static.append(part("CuttingSide", "box", col, (e[0], 2.6, e[2]),
                                            (12.0, 1.2, 21.0),
                                            rot=(0, yaw_of(qf), side * -28.0)))
                    t = add(q, mul(right_of(qf), side * 19.0))
                    self.static.append(part("CuttingTop", "box", col, (t[0], 5.0, t[2]),
                                            (6.0, 10.0, 21.0), rot=(0, yaw_of(qf), 0)))
            s += 20.0

    # --- scenery --------------------------------------------------------------------------------

    def ground(self):
        xs = [p[0] for p in self.vis_track.points]
        zs = [p[2] for p in self.vis_track.points]
        cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
        w, d = max(xs) - min(xs) + 2400, max(zs) - min(zs) + 2400
        col = (0.36, 0.52, 0.26) if self.theme == "forest" else (0.44, 0.5, 0.38)
        self.bounds = (min(xs), max(xs), min(zs), max(zs))
        self.static.append(obj("Ground", pos=(cx, 0, cz), scale=(w, 1, d),
                               comps=[mesh("plane", col)]))
        self.static.append(obj("GroundCollider", pos=(cx, -1, cz),
                               comps=[{"type": "BoxCollider", "center": [0, 0, 0],
                                       "size": r3((w, 2, d))}]))

    def samples_along(self, spacing, lo=-60.0, hi=None):
        hi = self.route.end + VISIBLE_RUNOUT - 20 if hi is None else hi
        s = lo
        while s < hi:
            yield s
            s += spacing

    def tree(self, x, z, scale):
        rng = self.rng
        if self.theme == "forest" and rng.random() < 0.7 or rng.random() < 0.3:
            h = 9.0 * scale
            g = (0.12 + rng.uniform(0, 0.06), 0.32 + rng.uniform(0, 0.1), 0.14)
            self.static.append(part("Trunk", "cylinder", (0.32, 0.22, 0.14),
                                    (x, 0.8 * scale, z), (0.5 * scale, 1.6 * scale,
                                                          0.5 * scale), segments=5))
            self.static.append(part("Fir", "cone", g, (x, 1.2 * scale + h / 2, z),
                                    (4.2 * scale, h, 4.2 * scale), segments=7))
        else:
            g = (0.22 + rng.uniform(0, 0.1), 0.45 + rng.uniform(0, 0.1), 0.16)
            self.static.append(part("Trunk", "cylinder", (0.34, 0.24, 0.15),
                                    (x, 1.5 * scale, z), (0.5 * scale, 3.0 * scale,
                                                          0.5 * scale), segments=5))
            self.static.append(part("Crown", "sphere", g, (x, 4.6 * scale, z),
                                    (5.0 * scale, 4.4 * scale, 5.0 * scale), segments=8))

    def forest_scenery(self):
        rng = self.rng
        # hills on both sides, some close enough to frame the line
        for s in self.samples_along(130.0, -80):
            for side in (-1, 1):
                if rng.random() < 0.55:
                    dist = rng.uniform(70, 220)
                    q, qf = self.frame(s, side * dist)
                    rad = rng.uniform(45, 110)
                    if self.occ.free(q[0], q[2], rad * 0.55):
                        g = (0.28 + rng.uniform(0, 0.08), 0.46 + rng.uniform(0, 0.08), 0.22)
                        self.static.append(part("Hill", "sphere", g, (q[0], -rad * 0.08, q[2]),
                                                (rad * 2, rad * rng.uniform(0.35, 0.6),
                                                 rad * 2 * rng.uniform(0.8, 1.3)),
                                                rot=(0, rng.uniform(0, 180), 0), segments=14))
        # mountains in the haze on both sides of the valley
        for s in self.samples_along(420.0, -300):
            for side in (-1, 1):
                q, _ = self.frame(s + rng.uniform(-150, 150), side * rng.uniform(650, 1000))
                hgt = rng.uniform(160, 340)
                wid = rng.uniform(380, 640)
                self.static.append(part("Mountain", "cone", (0.4, 0.47, 0.52),
                                        (q[0], hgt / 2 - 5, q[2]), (wid, hgt, wid * 1.2),
                                        rot=(0, rng.uniform(0, 90), 0), segments=9))
                self.static.append(part("Snow", "cone", (0.93, 0.95, 0.97),
                                        (q[0], hgt * 0.88 - 5, q[2]),
                                        (wid * 0.24, hgt * 0.24, wid * 0.29),
                                        segments=9))
        # woods: clusters along the line, near enough to be seen from the cab
        n_trees = 0
        for s in self.samples_along(11.0, -60):
            for side in (-1, 1):
                if rng.random() < 0.62:
                    dist = rng.uniform(13, 70) if rng.random() < 0.75 else rng.uniform(70, 160)
                    q, _ = self.frame(s + rng.uniform(-4, 4), side * dist)
                    sc = rng.uniform(0.8, 1.5)
                    if self.occ.free(q[0], q[2], 2.5 * sc):
                        self.tree(q[0], q[2], sc)
                        self.occ.mark_disc(q[0], q[2], 1.5)
                        n_trees += 1
        # rocks and meadow patches
        for s in self.samples_along(60.0, -40):
            side = rng.choice((-1, 1))
            q, qf = self.frame(s, side * rng.uniform(10, 40))
            if self.occ.free(q[0], q[2], 3):
                sc = rng.uniform(1.0, 3.0)
                self.static.append(part("Rock", "sphere", (0.5, 0.5, 0.48), (q[0], 0.2, q[2]),
                                        (sc * 1.6, sc, sc * 1.3),
                                        rot=(0, rng.uniform(0, 180), 0), segments=6))
        # a stream running beside the line for a while (no bridge needed: it stays clear)
        if not self.features("bridge"):
            pts = []
            for s in self.samples_along(40.0, 100, min(self.route.end, 1400)):
                q, _ = self.frame(s, -34.0 - 8 * math.sin(s / 90.0))
                pts.append(q)
            for a1, b1 in zip(pts, pts[1:]):
                m = mul(add(a1, b1), 0.5)
                d = sub(b1, a1)
                if self.occ.free(m[0], m[2], 6):
                    self.static.append(part("Stream", "plane", (0.2, 0.4, 0.58),
                                            (m[0], 0.03, m[2]), (9, 1, length(d) + 3),
                                            rot=(0, yaw_of(d), 0)))

    def city_scenery(self):
        rng = self.rng
        # streets beside the line on both sides where there is room
        for side in (-1, 1):
            off = side * 17.0
            run = []

            def flush():
                if len(run) >= 5:
                    rid = self.uid("street")
                    self.static.append(obj("Street", oid=rid, comps=[
                        {"type": "Path", "points": [r3(x) for x in run], "mode": "catmullRom"},
                        mesh("road", (1, 1, 1), path=rid)]))
                    self.occ.mark_line(run, 6.0)
                    # street lamps along it
                    for k, q in enumerate(run):
                        if k % 3 == 0:
                            lq = add(q, (0, 0, 0))
                            _, ff = self.nearest_dir(run, k)
                            lp = add(lq, mul(right_of(ff), side * 4.6))
                            self.static.append(part("LampPost", "cylinder", POST,
                                                    (lp[0], 3.0, lp[2]), (0.16, 6.0, 0.16),
                                                    segments=5))
                            self.static.append(part("LampHead", "sphere", (1.0, 0.93, 0.7),
                                                    (lp[0], 6.1, lp[2]), (0.55, 0.35, 0.55),
                                                    emissive=True, segments=6))
                        elif rng.random() < 0.25:
                            _, ff = self.nearest_dir(run, k)
                            cp = add(q, mul(right_of(ff), side * 2.1))
                            self.static.append(self.car(None, (cp[0], 0.0, cp[2]),
                                                        yaw_of(ff) + (0 if side > 0 else 180),
                                                        rng.choice(CAR_COLOURS), 0, 0, 0,
                                                        static_parked=True))
                run.clear()

            for s in self.samples_along(20.0, -80):
                q, _ = self.frame(s, off)
                if self.occ.free(q[0], q[2], 3.5):
                    run.append((q[0], 0.03, q[2]))
                else:
                    flush()
            flush()
        # buildings: rows behind the streets, taller further from the line
        for s in self.samples_along(26.0, -90):
            for side in (-1, 1):
                for rowk, (lo, hi) in enumerate(((24, 34), (46, 70), (90, 140))):
                    if rowk == 2 and rng.random() < 0.6:
                        continue
                    w = rng.uniform(9, 14)
                    d = rng.uniform(10, 18)
                    q, qf = self.frame(s, side * (rng.uniform(lo, hi) + d / 2))
                    if not self.occ.free(q[0], q[2], max(w, d) / 2 + 1):
                        continue
                    hgt = rng.uniform(7, 16) * (1 + rowk * 0.9) * rng.uniform(0.7, 1.3)
                    col = rng.choice(CITY_PALETTE)
                    yaw = yaw_of(qf)
                    self.static.append(part("Building", "box", col, (q[0], hgt / 2, q[2]),
                                            (w, hgt, d), rot=(0, yaw, 0)))
                    dark = (col[0] * 0.45, col[1] * 0.5, col[2] * 0.6)
                    bands = 0 if hgt < 12 else 1
                    for b in range(bands):
                        by = hgt * (0.35 + 0.35 * b)
                        self.static.append(part("Windows", "box", dark, (q[0], by, q[2]),
                                                (w + 0.15, min(1.6, hgt * 0.12), d + 0.15),
                                                rot=(0, yaw, 0)))
                    if rng.random() < 0.15:
                        self.static.append(part("RoofBox", "box", (0.4, 0.4, 0.42),
                                                (q[0], hgt + 1.0, q[2]),
                                                (w * 0.4, 2.0, d * 0.35), rot=(0, yaw, 0)))
                    self.occ.mark_disc(q[0], q[2], max(w, d) / 2 + 0.5)
        # trees in the gaps (small parks)
        for s in self.samples_along(25.0, -60):
            if rng.random() < 0.5:
                side = rng.choice((-1, 1))
                q, _ = self.frame(s, side * rng.uniform(11, 40))
                if self.occ.free(q[0], q[2], 3):
                    self.tree(q[0], q[2], rng.uniform(0.7, 1.0))
                    self.occ.mark_disc(q[0], q[2], 2.0)
        # skyline towers in the haze
        for s in self.samples_along(150.0, -200):
            for side in (-1, 1):
                q, qf = self.frame(s + rng.uniform(-60, 60), side * rng.uniform(260, 520))
                if not self.occ.free(q[0], q[2], 30):
                    continue
                hgt = rng.uniform(50, 150)
                self.static.append(part("Tower", "box", rng.choice(CITY_PALETTE[2:5]),
                                        (q[0], hgt / 2, q[2]),
                                        (rng.uniform(25, 45), hgt, rng.uniform(25, 45)),
                                        rot=(0, yaw_of(qf) + rng.uniform(-20, 20), 0)))

    @staticmethod
    def nearest_dir(run, k):
        a = run[max(0, k - 1)]
        b = run[min(len(run) - 1, k + 1)]
        d = sub(b, a)
        return run[k], norm((d[0], 0, d[2]))

    # --- whole level ----------------------------------------------------------------------------

    def build(self):
        self.river_lines = []
        self.lay_line()
        self.track_objects()
        self.ground()
        junctions = self.features("junction")
        for i, ft in enumerate(junctions):
            self.junction(ft, i)
        for ft in self.features("crossing"):
            self.crossing(ft)
        for ft in self.features("bridge"):
            self.bridge(ft)
        self.station_stop = None
        for ft in self.features("station"):
            self.station(ft)
        for ft in self.features("speed"):
            self.speed_zone(ft)
        for ft in self.features("cutting"):
            self.cutting(ft)
        if self.theme == "city":
            self.city_scenery()
        else:
            self.forest_scenery()
        self.check()
        lines = {"type": "LevelLines", "line": ref("line", "Path"), "points": self.points,
                 "requiredRightTurn": False, "requiredLeftTurn": False, "isAccidenPoint": False}
        lines.update(self.lines)
        for k in ("trafficCars",):
            lines.setdefault(k, [])
        title = self.src.get("title", self.name)
        root = obj(self.name, comps=[lines], children=[
            obj("Route", children=[self.line_obj] + self.triggers),
            obj("Props", children=self.dynamic),
            obj("Scenery", children=self.static)])
        root["_title"] = title
        return root

    def check(self):
        r = self.route
        js = sorted(f["at"] for f in self.features("junction"))
        if js and js[0] < 260:
            self.warnings.append("first junction at %.0f m: too close to the start" % js[0])
        for a, b in zip(js, js[1:]):
            if b - a < 380:
                self.warnings.append("junctions %.0f and %.0f m too close" % (a, b))
        first = r.segments[0]
        if first[0] != "straight" or first[2] < 200:
            self.warnings.append("the route must open with 200 m of straight track")
        if self.start23 > first[2] - 150:
            self.warnings.append("trains 2/3 start too near the end of the opening straight")
        if not self.features("station"):
            self.warnings.append("no station")
        st = self.station_stop
        if st is not None:
            zones = [f for f in self.features("speed") if f["at"] <= st <= f["at"] + f["len"]]
            if not zones or st - zones[0]["at"] < 150:
                self.warnings.append("the stop point needs a speed zone of 150 m before it")
        for c in self.features("crossing"):
            if c["approach"] < 120:
                self.warnings.append("crossing approach too short")
            for j in js:
                if abs(j - c["at"]) < 300:
                    self.warnings.append("crossing at %.0f too near junction %.0f" % (c["at"], j))

    def object_count(self, o=None):
        if o is None:
            return sum(self.object_count(x) for x in self.static + self.dynamic + self.triggers)
        return 1 + sum(self.object_count(c) for c in o.get("children", []))


# ------------------------------------------------------------------------------------------------
# Trains
# ------------------------------------------------------------------------------------------------

TRAINS = [
    # name, livery (body, trim, roof), engine style, wagons: (count, length, style)
    {"file": "train_steam", "title": "Old Faithful", "body": (0.12, 0.12, 0.13),
     "trim": (0.75, 0.1, 0.08), "roof": (0.2, 0.2, 0.2), "style": "steam",
     "wagons": (3, 12.0, "coach"), "wagon_col": (0.5, 0.12, 0.1)},
    {"file": "train_diesel", "title": "Blue Hauler", "body": (0.12, 0.28, 0.62),
     "trim": (0.98, 0.8, 0.1), "roof": (0.55, 0.58, 0.62), "style": "diesel",
     "wagons": (5, 10.5, "freight"), "wagon_col": (0.45, 0.3, 0.2)},
    {"file": "train_express", "title": "Silver Arrow", "body": (0.85, 0.87, 0.9),
     "trim": (0.8, 0.08, 0.12), "roof": (0.3, 0.32, 0.36), "style": "express",
     "wagons": (3, 14.0, "express"), "wagon_col": (0.85, 0.87, 0.9)},
    {"file": "train_electric", "title": "Green Sprinter", "body": (0.12, 0.45, 0.25),
     "trim": (0.93, 0.88, 0.7), "roof": (0.4, 0.42, 0.44), "style": "electric",
     "wagons": (4, 12.5, "coach"), "wagon_col": (0.12, 0.45, 0.25)},
]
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
    b, tr, rf = t["body"], t["trim"], t["roof"]
    L = ENGINE_LEN
    p = []
    dyn = dict(static=False, shadow=False)
    p.append(part("Frame", "box", (0.1, 0.1, 0.1), (0, 1.05, 0), (2.7, 0.5, L), **dyn))
    st = t["style"]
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
    b, tr, rf = t["wagon_col"], t["trim"], t["roof"]
    style = t["wagons"][2]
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
    n, wl, _ = t["wagons"]
    c0, c1 = crash_objects(ENGINE_LEN)
    mount = obj("CameraMount", pos=(0, 9.5, -12.0), rot=(17, 0, 0))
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


# ------------------------------------------------------------------------------------------------
# The driving scene
# ------------------------------------------------------------------------------------------------


def ui_rect(anchor, pos, size, pivot=(0.5, 0.5), stretch=False):
    c = {"type": "UIRect", "anchor": [anchor[0], anchor[1], 0], "pivot": [pivot[0], pivot[1], 0],
         "position": [pos[0], pos[1], 0], "size": [size[0], size[1], 0]}
    if stretch:
        c["stretch"] = True
    return c


def label(name, text, anchor, pos, size, font=28, color=(1, 1, 1), oid=None, active=None,
          bold=True):
    return obj(name, oid=oid, active=active, comps=[
        ui_rect(anchor, pos, size),
        {"type": "Text", "text": text, "fontSize": font, "color": list(color), "bold": bold}])


def button(name, text, anchor, pos, size, color, press, release=None, key=None, oid=None,
           font=30, hold=False):
    comps = [ui_rect(anchor, pos, size),
             {"type": "Image", "color": list(color), "alpha": 0.88, "cornerRadius": 14,
              "outlineColor": [1, 1, 1], "outlineAlpha": 0.5, "outlineWidth": 2}]
    if hold:
        comps.append({"type": "HoldButton", "onPress": [press], "onRelease": [release],
                      "pressedColor": [0.7, 0.7, 0.7]})
    else:
        comps.append({"type": "Button", "onClick": [press], "pressedColor": [0.7, 0.7, 0.7]})
    if key:
        comps.append({"type": "KeyBinding", "key": key})
    return obj(name, oid=oid, comps=comps, children=[
        obj("Label", comps=[ui_rect((0.5, 0.5), (0, 0), (0, 0), stretch=True),
                            {"type": "Text", "text": text, "fontSize": font, "bold": True}])])


def gm_call(op):
    return call("gm", "GameManager", op)


def build_gameplay(levels, trains):
    objs = []
    # trains (prefab instances)
    train_ids = []
    wagon_lists = []
    for i, (t, n) in enumerate(trains):
        tid = "train%d" % i
        train_ids.append(tid)
        objs.append({"prefab": "prefabs/%s.json" % t["file"], "id": tid, "name": t["title"],
                     "active": False})
        wagon_lists.append([ref("%s.wagon%d" % (tid, k + 1)) for k in range(n)])
    # levels (prefab instances, inactive until set-up picks one)
    city = [ref(l) for l in levels if l.startswith("city")]
    forest = [ref(l) for l in levels if l.startswith("forest")]
    for l in levels:
        objs.append({"prefab": "levels/%s.json" % l, "id": l, "active": False})
    gm = obj("GameManager", oid="gm", comps=[{
        "type": "GameManager",
        "trainSlider": ref("speedSlider", "Slider"),
        "mainCamera": ref("mainCamera"),
        "trainsEngine": [ref("%s.engine" % t) for t in train_ids],
        "train1Dabba": wagon_lists[0], "train2Dabba": wagon_lists[1],
        "train3Dabba": wagon_lists[2], "train4Dabba": wagon_lists[3],
        "cityLevels": city, "forestLevels": forest,
        "smoothSpeed": 0.04,
        "canvas": ref("drivingCanvas"),
        "pausePanel": ref("pausePanel"),
        "loading": ref("loading"),
        "hornSound": ref("horn", "AudioSource"),
        "trainRunningSound": ref("running", "AudioSource"),
        "trainBrakeSound": ref("brake", "AudioSource"),
    }], children=[
        obj("Horn", oid="horn", comps=[{"type": "AudioSource", "clip": "horn", "loop": False, "playOnAwake": False,
                                        "volume": 0.9}]),
        obj("Running", oid="running", comps=[{"type": "AudioSource", "clip": "running",
                                              "loop": True, "playOnAwake": False, "volume": 0.55}]),
        obj("Brake", oid="brake", comps=[{"type": "AudioSource", "clip": "brake", "loop": True, "playOnAwake": False,
                                          "volume": 0.7}]),
    ])
    objs.insert(0, gm)
    objs.insert(1, obj("Main Camera", oid="mainCamera", pos=(0, 8, -25), rot=(12, 0, 0), comps=[
        {"type": "Camera", "fieldOfView": 58, "near": 0.3, "far": 2600, "useSky": True,
         "skyTop": [0.26, 0.48, 0.84], "skyHorizon": [0.8, 0.87, 0.93],
         "fogStart": 300, "fogEnd": 1900}]))
    objs.insert(2, obj("Sun", pos=(0, 100, 0), rot=(48, -35, 0), comps=[
        {"type": "Light", "color": [1.0, 0.95, 0.85], "intensity": 1.05,
         "ambient": [0.42, 0.46, 0.55]}]))

    # the driving controls
    slider = obj("SpeedSlider", oid="speedSlider", comps=[
        ui_rect((0, 0.5), (95, -10), (80, 430)),
        {"type": "Image", "color": [0.12, 0.13, 0.16], "alpha": 0.75, "cornerRadius": 16},
        {"type": "Slider", "minValue": 0, "maxValue": SLIDER_MAX, "value": 0, "vertical": True,
         "trackColor": [0.2, 0.2, 0.24], "fillColor": [0.2, 0.75, 0.35],
         "handleColor": [0.95, 0.95, 0.95], "handleSize": 46}])
    speed_panel = obj("SpeedPanel", comps=[
            ui_rect((0.5, 1), (0, -48), (240, 70)),
            {"type": "Image", "color": [0.08, 0.09, 0.12], "alpha": 0.7, "cornerRadius": 14}],
            children=[obj("SpeedReadout", oid="speedText", comps=[
                ui_rect((0.5, 0.5), (0, 0), (240, 70)),
                {"type": "Text", "text": "0 km/h", "fontSize": 40, "bold": True},
                {"type": "SpeedReadout", "gameManager": ref("gm", "GameManager"),
                 "label": ref("speedText", "Text")}])])
    driving = obj("DrivingCanvas", oid="drivingCanvas", comps=[{"type": "Canvas", "sortOrder": 0}],
                  children=[
        label("SpeedCaption", "SPEED", (0, 0.5), (95, 232), (160, 36), font=22),
        slider,
        obj("SpeedUp", comps=[{"type": "KeyBinding", "key": "Up", "target": ref("speedSlider"),
                               "sliderStep": 15.0}]),
        obj("SpeedDown", comps=[{"type": "KeyBinding", "key": "Down",
                                 "target": ref("speedSlider"), "sliderStep": -15.0}]),
        label("ReduceSpeedText", "REDUCE SPEED!  LIMIT 36 km/h", (0.5, 1), (0, -120),
              (700, 50), font=38, color=(1.0, 0.25, 0.2), oid="reduceSpeedText", active=False),
        button("BrakeButton", "BRAKE", (1, 0), (-120, 105), (190, 120), (0.75, 0.12, 0.1),
               gm_call("BrakeButtonDown"), gm_call("BrakeButtonUp"), key="Space", hold=True),
        button("HornButton", "HORN", (1, 0), (-120, 245), (150, 80), (0.85, 0.6, 0.1),
               gm_call("HornSoundButton"), key="H", font=26),
        button("LeftButton", "\u25c0 LEFT", (0.5, 0), (-120, 80), (200, 100), (0.15, 0.3, 0.65),
               gm_call("LeftButtonDown"), gm_call("LeftButtonUp"), key="Left", hold=True),
        button("RightButton", "RIGHT \u25b6", (0.5, 0), (120, 80), (200, 100), (0.15, 0.3, 0.65),
               gm_call("RightButtonDown"), gm_call("RightButtonUp"), key="Right", hold=True),
        button("PauseButton", "II", (1, 1), (-60, -60), (84, 84), (0.2, 0.22, 0.26),
               gm_call("PauseButton"), key="Escape", font=34),
    ])
    if SPEED_READOUT:
        driving["children"].insert(4, speed_panel)
    objs.append(driving)
    pause = obj("PausePanel", oid="pausePanel", active=False, comps=[
        {"type": "Canvas", "sortOrder": 10},
        ui_rect((0.5, 0.5), (0, 0), (0, 0), stretch=True),
        {"type": "Image", "color": [0.02, 0.03, 0.05], "alpha": 0.72, "raycastTarget": True}],
        children=[
            label("PausedTitle", "PAUSED", (0.5, 0.5), (0, 190), (500, 80), font=64),
            button("ResumeButton", "RESUME", (0.5, 0.5), (0, 70), (360, 90), (0.15, 0.55, 0.25),
                   gm_call("ResumeButton")),
            button("RestartButton", "RESTART", (0.5, 0.5), (0, -40), (360, 90),
                   (0.75, 0.5, 0.1), gm_call("RestartButton")),
            button("HomeButton", "HOME", (0.5, 0.5), (0, -150), (360, 90), (0.2, 0.3, 0.6),
                   gm_call("HomeButton")),
        ])
    objs.append(pause)
    loading = obj("Loading", oid="loading", active=False, comps=[
        {"type": "Canvas", "sortOrder": 20},
        ui_rect((0.5, 0.5), (0, 0), (0, 0), stretch=True),
        {"type": "Image", "color": [0.05, 0.07, 0.1], "alpha": 1.0, "raycastTarget": True}],
        children=[label("LoadingText", "Loading...", (0.5, 0.5), (0, 0), (600, 90), font=56)])
    objs.append(loading)
    return {"objects": objs}


# ------------------------------------------------------------------------------------------------
# Driver
# ------------------------------------------------------------------------------------------------


def dump(o):
    return json.dumps(o, indent=None, separators=(",", ":"), ensure_ascii=False) + "\n"


def strip_private(o):
    if isinstance(o, dict):
        return {k: strip_private(v) for k, v in o.items() if not k.startswith("_")}
    if isinstance(o, list):
        return [strip_private(v) for v in o]
    return o


# Shapes a StaticMeshes component draws; track and road meshes need a path.
STATIC_SHAPES = {"box", "cylinder", "cone", "sphere", "plane"}


def scenery_leaf(o):
    """The MeshRenderer of an object that is only a static mesh nothing refers to, else None.

    Such an object has no id, tag, prefab or children, is active, and carries one static
    MeshRenderer of a built-in shape and nothing else."""
    keys = {k for k in o if not k.startswith("_")}
    if not keys <= {"name", "transform", "components"}:
        return None
    comps = o.get("components", [])
    if len(comps) != 1:
        return None
    c = comps[0]
    if c.get("type") != "MeshRenderer" or not c.get("isStatic") or "path" in c:
        return None
    if c.get("mesh", "box") not in STATIC_SHAPES:
        return None
    if not set(c) <= {"type", "mesh", "color", "emissive", "isStatic", "castShadow", "segments"}:
        return None
    if not set(o.get("transform", {})) <= {"position", "rotation", "scale"}:
        return None
    return c


def compact_scenery(o):
    """Folds the scenery leaves among each group's children into one StaticMeshes component on
    the group (depth first). Groups with an id keep their children as they are: code may look
    at them by index."""
    children = o.get("children")
    if not children:
        return
    for c in children:
        compact_scenery(c)
    if "id" in o:
        return
    kept, leaves = [], []
    for c in children:
        (leaves if scenery_leaf(c) else kept).append(c)
    if len(leaves) < 2:
        return
    meshes, positions, rotations, scales, colors, emissive, segments = [], [], [], [], [], [], []
    for c in leaves:
        r = c["components"][0]
        t = c.get("transform", {})
        meshes.append(r.get("mesh", "box"))
        positions.append(t.get("position", [0, 0, 0]))
        rotations.append(t.get("rotation", [0, 0, 0]))
        sc = t.get("scale", 1)
        scales.append(sc if isinstance(sc, list) else [sc, sc, sc])
        colors.append(r.get("color", [0.8, 0.8, 0.8]))
        emissive.append(bool(r.get("emissive", False)))
        segments.append(r.get("segments", 16))
    comp = {"type": "StaticMeshes", "meshes": meshes, "positions": positions}
    if any(any(abs(x) > 1e-6 for x in r) for r in rotations):
        comp["rotations"] = rotations
    comp["scales"] = scales
    comp["colors"] = colors
    if any(emissive):
        comp["emissive"] = emissive
    if any(n != 16 for n in segments):
        comp["segments"] = segments
    o.setdefault("components", []).append(comp)
    if kept:
        o["children"] = kept
    else:
        del o["children"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="fail if a generated file would change")
    ap.add_argument("--only", help="build only this level (e.g. city03); no scene written")
    ap.add_argument("-v", "--verbose", action="store_true")
    args = ap.parse_args()

    src_dir = os.path.join(ASSETS, "levels", "src")
    names = [f"city{n:02d}" for n in range(1, 11)] + [f"forest{n:02d}" for n in range(1, 11)]
    outputs = {}
    failed = False
    for name in names:
        if args.only and name != args.only:
            continue
        with open(os.path.join(src_dir, name + ".json")) as fh:
            src = json.load(fh)
        theme = "city" if name.startswith("city") else "forest"
        lb = LevelBuilder(name, src, int(name[-2:]), theme)
        root = lb.build()
        compact_scenery(root)
        count = lb.object_count(root) - 1
        print("%-9s %-22s line %6.0f m, route %5.0f m, lead %5.1f m, %4d objects%s" % (
            name, src.get("title", ""), lb.track.length, lb.route.end, lb.lead, count,
            "" if not lb.warnings else "  WARN: " + "; ".join(lb.warnings)))
        if lb.warnings:
            failed = True
        outputs[os.path.join(ASSETS, "levels", name + ".json")] = dump(strip_private(root))
    if not args.only:
        trains = []
        for i, t in enumerate(TRAINS):
            root, n = build_train(i, t)
            trains.append((t, n))
            outputs[os.path.join(ASSETS, "prefabs", t["file"] + ".json")] = dump(root)
        outputs[os.path.join(ASSETS, "scenes", "GamePlay.json")] = json.dumps(
            build_gameplay(names, trains), indent=1, ensure_ascii=False) + "\n"
    changed = []
    for path, text in outputs.items():
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as fh:
                old = fh.read()
        if old != text:
            changed.append(path)
            if not args.check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as fh:
                    fh.write(text)
    if args.check and changed:
        print("out of date: " + ", ".join(os.path.relpath(p, ROOT) for p in changed))
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
