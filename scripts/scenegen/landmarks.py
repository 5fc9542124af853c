"""The places a level is named after, from the "landmarks" words of its source: a canal with its
quays and boats, a harbour with its basin, cranes and ships, a viaduct, a cathedral on the bend,
a terminus hall over the platform, busy avenues, a market, an old town square, a freight yard; in
the forest ferns, deer, a gorge, a ridge, a creek with its cabin, a trestle and a hunter's lodge,
a logging camp and the summit. assets/levels/README.md lists the words.

Landmarks are laid after the line's own features and before the generic scenery, and mark what
they cover, so the streets, buildings and woods fill in around them.

Sections: helpers · city landmarks · forest landmarks · the word table
"""

import math

from scenegen.cars import parked_car
from scenegen.geometry import add, heading_vec, length, mul, norm, right_of, sub, yaw_of
from scenegen.palette import CAR_COLOURS, POST
from scenegen.route import RAIL_Y
from scenegen.scene import mesh, obj, part, r3
from scenegen.surfaces import material

STONE = (0.76, 0.72, 0.64)
SLATE = (0.3, 0.33, 0.38)
BRICK = (0.62, 0.33, 0.24)
TIMBER = (0.45, 0.31, 0.19)
WATER = (0.16, 0.3, 0.4)
LAMP = (1.0, 0.93, 0.7)


# ------------------------------------------------------------------------------------------------
# Helpers
# ------------------------------------------------------------------------------------------------


class Frame:
    """A local frame on the ground: x to the right, y up, z ahead (yaw degrees)."""

    def __init__(self, origin, yaw):
        self.o = origin
        self.yaw = yaw
        self.f = heading_vec(yaw)
        self.r = right_of(self.f)

    def at(self, x, y=0.0, z=0.0):
        p = add(add(self.o, mul(self.r, x)), mul(self.f, z))
        return (p[0], y, p[2])


def put(level, name, shape, col, pos, scale, rot=None, surface="", rough=None, metal=False,
        segments=None, emissive=False):
    o = material(part(name, shape, col, pos, scale, rot=rot, segments=segments,
                      emissive=emissive), surface, rough, metal)
    level.static.append(o)
    return o


def box(level, fr, name, col, x, y, z, sx, sy, sz, surface="", rot=(0, 0, 0), **kw):
    """A box of the local frame `fr`, its centre at (x, y, z), turned by `rot` in the frame."""
    return put(level, name, "box", col, fr.at(x, y, z), (sx, sy, sz),
               rot=(rot[0], fr.yaw + rot[1], rot[2]), surface=surface, **kw)


def gable(level, fr, name, col, x, y, z, w, l, pitch=35.0):
    """A pitched roof of two slabs over a w × l house whose eaves stand at height y."""
    half = w / 2
    slab = half / math.cos(math.radians(pitch)) + 0.4
    rise = half * math.tan(math.radians(pitch))
    for side in (-1, 1):
        box(level, fr, name, col, x + side * half / 2, y + rise / 2, z, slab, 0.3, l + 0.6,
            "roof", rot=(0, 0, -side * pitch))


def place_free(level, s, lateral, radius, tries=(0, 20, 40, 60)):
    """The first frame at route distance s, `lateral` (+ a try) off the line, whose disc is free."""
    sign = 1 if lateral >= 0 else -1
    for t in tries:
        p, f = level.frame(s, lateral + sign * t)
        if level.occ.free(p[0], p[2], radius):
            return Frame(p, yaw_of(f))
    return None


def open_view(level, s, fr, width):
    """Keeps the ground between the line (at route distance s) and a landmark at `fr` clear of
    the generic buildings, so that the landmark is seen from the train."""
    p, f = level.at(s)
    side = 1.0 if sum((fr.o[i] - p[i]) * right_of(f)[i] for i in (0, 2)) > 0 else -1.0
    near = add(p, mul(right_of(f), side * 26.0))
    level.occ.mark_line([near, fr.o], width / 2)


def lamp_post(level, p, height=6.0):
    put(level, "LampPost", "cylinder", POST, (p[0], height / 2, p[2]), (0.16, height, 0.16),
        segments=5, rough=0.4, metal=True)
    put(level, "LampHead", "sphere", LAMP, (p[0], height + 0.1, p[2]), (0.55, 0.35, 0.55),
        segments=6, emissive=True)


def beast(level, p, yaw, col, size=1.0, antlers=False):
    """A deer-like (or, grey, a wolf-like) animal standing at p, facing yaw."""
    fr = Frame(p, yaw)
    k = size
    box(level, fr, "Body", col, 0, 1.05 * k, 0, 0.45 * k, 0.5 * k, 1.25 * k)
    for lx in (-0.16, 0.16):
        for lz in (-0.5, 0.5):
            box(level, fr, "Leg", col, lx * k, 0.42 * k, lz * k, 0.1 * k, 0.84 * k, 0.1 * k)
    box(level, fr, "Neck", col, 0, 1.4 * k, 0.62 * k, 0.2 * k, 0.6 * k, 0.22 * k,
        rot=(-30, 0, 0))
    box(level, fr, "Head", col, 0, 1.7 * k, 0.82 * k, 0.22 * k, 0.24 * k, 0.42 * k)
    if antlers:
        for side in (-1, 1):
            box(level, fr, "Antler", (0.55, 0.45, 0.32), side * 0.14 * k, 2.05 * k, 0.72 * k,
                0.05 * k, 0.5 * k, 0.05 * k, rot=(0, 0, side * 25))


def bays(level, a, l, bay, low):
    """The bays of the raised line from route distance a over l metres, about `bay` metres
    apart where it stands at least `low` metres up: (index, count, frame on the ground, height
    of the deck's underside)."""
    n = int(l / bay)
    for i in range(n + 1):
        s = a + l * i / n
        h = level.route.height(s)
        if h < low:
            continue
        q, qf = level.at(s)
        yield i, n, Frame(q, yaw_of(qf)), RAIL_Y + h - 1.3


def samples(level, lo, hi, step):
    s = lo
    while s < hi:
        yield s
        s += step


def first(level, kind):
    fs = level.features(kind)
    return fs[0] if fs else None


def biggest_curve(level):
    best = None
    for kind, s0, l, _, turn in level.route.segments:
        if kind == "curve" and (best is None or abs(turn) > abs(best[2])):
            best = (s0, l, turn)
    return best


def road(level, pts, name="Avenue"):
    rid = level.uid("avenue")
    level.static.append(obj(name, oid=rid, comps=[
        {"type": "Path", "points": [r3(x) for x in pts], "mode": "catmullRom"},
        mesh("road", (1, 1, 1), path=rid)]))
    level.occ.mark_line(pts, 6.0)


# ------------------------------------------------------------------------------------------------
# City landmarks
# ------------------------------------------------------------------------------------------------


def canal(level, args):
    """Quays of dressed stone along the bridge's water, a towpath, moored narrowboats, lamps and
    a footbridge across."""
    if not level.river_lines:
        return
    rpts, width = level.river_lines[0]
    rng = level.rng
    mid = len(rpts) // 2
    for i, (a, b) in enumerate(zip(rpts, rpts[1:])):
        m = mul(add(a, b), 0.5)
        d = sub(b, a)
        n = norm(d)
        yaw = yaw_of(d)
        away = abs(i + 0.5 - mid) * length(d)  # metres from the rail bridge
        for side in (-1, 1):
            e = add(m, mul(right_of(n), side * (width / 2 + 0.7)))
            put(level, "Quay", "box", STONE, (e[0], 0.55, e[2]), (1.4, 1.1, length(d) + 0.2),
                rot=(0, yaw, 0), surface="concrete")
            t = add(m, mul(right_of(n), side * (width / 2 + 4.4)))
            put(level, "Towpath", "plane", (0.62, 0.6, 0.56), (t[0], 0.05, t[2]),
                (6.0, 1, length(d) + 0.2), rot=(0, yaw, 0), surface="concrete")
            if i % 2 == 0 and away > 20:
                lp = add(m, mul(right_of(n), side * (width / 2 + 7.2)))
                lamp_post(level, lp, 4.5)
        # narrowboats moored along one quay, clear of the bridge
        if away > 24 and rng.random() < 0.7:
            q = add(m, mul(right_of(n), -(width / 2 - 1.8)))
            fr = Frame((q[0], 0, q[2]), yaw)
            hull = rng.choice([(0.12, 0.32, 0.2), (0.55, 0.12, 0.1), (0.12, 0.2, 0.45)])
            box(level, fr, "Hull", hull, 0, 0.35, 0, 2.1, 0.9, 15.0, "panel", rough=0.5)
            box(level, fr, "Cabin", (0.88, 0.82, 0.64), 0, 1.2, -0.8, 1.8, 1.0, 10.0, "wood")
            box(level, fr, "CabinRoof", hull, 0, 1.75, -0.8, 1.95, 0.12, 10.2, "panel", rough=0.5)
    level.occ.mark_line(rpts, width / 2 + 8.0)
    # a footbridge across the canal, some way off the line
    k = min(len(rpts) - 2, mid + 3)
    a, b = rpts[k], rpts[k + 1]
    m = mul(add(a, b), 0.5)
    fr = Frame(m, yaw_of(sub(b, a)) + 90.0)
    box(level, fr, "FootbridgeDeck", STONE, 0, 3.2, 0, 3.0, 0.5, width + 6, "concrete")
    for side in (-1, 1):
        box(level, fr, "FootbridgeRail", (0.2, 0.22, 0.25), side * 1.45, 3.9, 0, 0.08, 0.9,
            width + 6, rough=0.4, metal=True)
        box(level, fr, "FootbridgeStep", STONE, 0, 1.6, side * (width / 2 + 6), 3.0, 3.2, 6.0,
            "concrete", rot=(side * 28, 0, 0))


def harbour(level, args):
    """A harbour basin beside the bridge's river on one side, with its quay, container stacks,
    gantry cranes and moored ships."""
    side = -1.0 if args and args[0] == "left" else 1.0
    ft = first(level, "bridge")
    s_mid = ft["at"] + ft["len"] / 2 if ft else level.route.end / 2
    p, f = level.at(s_mid)
    fr = Frame(p, yaw_of(f))
    rng = level.rng
    edge = 62.0  # the quay's edge, metres off the line
    rows, apron = [], []
    for z in range(-240, 241, 40):
        reach = edge
        while reach < 420 and all(level.occ.free(*fr.at(side * (reach + 20), 0, z + dz)[::2], 6)
                                  for dz in (-20, 0, 20)):
            reach += 20
        rows.append((z, reach))
    for z, reach in rows:
        if reach - edge < 60:
            continue
        w = reach - edge
        box(level, fr, "HarbourWater", WATER, side * (edge + w / 2), 0.03, z, w, 0.02, 40.5,
            "water")
        box(level, fr, "QuayEdge", (0.55, 0.55, 0.55), side * (edge - 0.8), 0.5, z, 1.6, 1.0,
            40.5, "concrete")
        q = fr.at(side * (edge - 22), 0, z)
        if level.occ.free(q[0], q[2], 18.0):
            box(level, fr, "Apron", (0.58, 0.58, 0.56), side * (edge - 22), 0.03, z, 40, 0.02,
                40.5, "concrete")
            apron.append((q[0], q[2], 22.0))
        for k in range(int(w / 20)):
            q = fr.at(side * (edge + 10 + 20 * k), 0, z)
            level.occ.mark_disc(q[0], q[2], 16)
    wide = [z for z, reach in rows if reach - edge >= 160]
    # gantry cranes on the quay, their booms over the water
    for n, z in enumerate(wide[1:-1:2][:3]):
        c = fr.at(side * (edge - 8), 0, z)
        if not level.occ.free(c[0], c[2], 9.0):
            continue
        col = [(0.92, 0.7, 0.1), (0.78, 0.2, 0.12)][n % 2]
        for lx in (-6, 6):
            for lz in (-5, 5):
                box(level, fr, "CraneLeg", col, side * (edge - 8 + lx), 11, z + lz, 0.9, 22, 0.9,
                    "panel", metal=True)
        box(level, fr, "CraneBeam", col, side * (edge - 8), 22.5, z, 14, 1.4, 11, "panel",
            metal=True)
        box(level, fr, "CraneBoom", col, side * (edge + 16), 24.5, z, 62, 1.2, 2.2, "panel",
            metal=True)
        box(level, fr, "CraneCab", (0.9, 0.9, 0.88), side * (edge + 2), 21.5, z + 2, 3, 2.4, 3,
            "glass")
        box(level, fr, "CraneWeight", (0.3, 0.3, 0.32), side * (edge - 20), 24.5, z, 6, 3, 3,
            "concrete")
    # container stacks on the apron
    for z, reach in rows:
        if reach - edge < 60:
            continue
        for lx in (-34, -28, -22):
            for lz in (-12, 0, 12):
                c = fr.at(side * (edge + lx), 0, z + lz)
                if not level.occ.free(c[0], c[2], 7.0):
                    continue
                for tier in range(rng.randint(0, 3)):
                    box(level, fr, "Container", rng.choice(CAR_COLOURS), side * (edge + lx),
                        1.3 + 2.62 * tier, z + lz, 2.5, 2.6, 11.8, "panel", rough=0.55,
                        metal=True)
    # ships moored at the quay
    for z in wide[::3][:3]:
        x = side * (edge + 14)
        hull = rng.choice([(0.15, 0.18, 0.3), (0.5, 0.12, 0.1), (0.18, 0.18, 0.2)])
        box(level, fr, "ShipHull", hull, x, 2.0, z, 16, 7, 92, "panel", rough=0.5, metal=True)
        box(level, fr, "ShipDeck", (0.6, 0.12, 0.1), x, 5.55, z, 16.2, 0.3, 92.2, "panel")
        box(level, fr, "ShipBridge", (0.95, 0.95, 0.92), x, 10, z - 36, 14, 9, 10, "windows",
            rough=0.5)
        put(level, "Funnel", "cylinder", (0.85, 0.55, 0.1), fr.at(x, 16, z - 40), (3.2, 6, 3.2),
            segments=10, surface="panel", metal=True)
        for k in range(5):
            box(level, fr, "DeckContainer", rng.choice(CAR_COLOURS), x, 7.0, z - 20 + 11 * k,
                13, 2.6, 10, "panel", rough=0.55, metal=True)
    for x, z, r in apron:
        level.occ.mark_disc(x, z, r)


def viaduct(level, args):
    """The bridge as a viaduct of brick arches over a park: a pier every bay, arch rings and
    spandrels under the deck, parapets, and a pond and paths beneath."""
    ft = first(level, "bridge")
    if not ft:
        return
    a, l = ft["at"] - 80.0, ft["len"] + 160.0
    for i, n, fr, top in bays(level, a, l, 14.0, 2.5):
        h = top - RAIL_Y + 1.3
        box(level, fr, "ViaductPier", BRICK, 0, top / 2, 0, 6.0, top, 2.4, "brick")
        if i < n:
            sm = a + l * (i + 0.5) / n
            hm = level.route.height(sm)
            qm, qfm = level.at(sm)
            frm = Frame(qm, yaw_of(qfm))
            topm = RAIL_Y + hm - 1.3
            span = l / n
            ring = min(span / 2, topm - 1.0)
            # the spandrel over the arch and the arch's haunches (a ring of three stones)
            box(level, frm, "Spandrel", BRICK, 0, topm - 0.6, 0, 5.8, 1.2, span + 0.2, "brick")
            for side in (-1, 1):
                box(level, frm, "ArchHaunch", BRICK, 0, topm - ring * 0.45,
                    side * (span / 2 - ring * 0.32), 5.6, ring * 0.9, ring * 0.5, "brick",
                    rot=(side * 30, 0, 0))
        for side in (-1, 1):
            box(level, fr, "Parapet", (0.55, 0.3, 0.22), side * 3.05, RAIL_Y + h + 0.1, 0,
                0.4, 1.0, l / n + 0.3, "brick")
    # the park under the viaduct
    rng = level.rng
    mid = ft["at"] + ft["len"] / 2
    for side in (-1, 1):
        fr = place_free(level, mid + rng.uniform(-40, 40), side * 48.0, 26.0)
        if fr:
            put(level, "Pond", "cylinder", WATER, fr.at(0, 0.04, 0), (40, 0.08, 28), segments=20,
                surface="water")
            put(level, "PondEdge", "cylinder", STONE, fr.at(0, 0.02, 0), (43, 0.3, 31),
                segments=20, surface="concrete")
            level.occ.mark_disc(fr.o[0], fr.o[2], 24)
    for s in samples(level, ft["at"] - 60, ft["at"] + ft["len"] + 60, 30):
        for side in (-1, 1):
            q, qf = level.frame(s, side * 22)
            if level.occ.free(q[0], q[2], 3):
                put(level, "ParkPath", "plane", (0.74, 0.68, 0.55), (q[0], 0.04, q[2]),
                    (3.0, 1, 30.5), rot=(0, yaw_of(qf), 0), surface="concrete")


def cathedral(level, args):
    """A cathedral outside the level's biggest bend: nave, transepts, apse, two west towers with
    spires, a crossing tower, buttresses, a rose window, and its square."""
    bend = biggest_curve(level)
    if not bend:
        return
    s0, l, turn = bend
    outside = -1.0 if turn > 0 else 1.0
    fr = None
    for lateral in (95, 120, 145, 175):
        fr = place_free(level, s0 + l / 2, outside * lateral, 52.0, tries=(0,))
        if fr:
            break
    if not fr:
        level.warnings.append("no room for the cathedral")
        return
    box(level, fr, "CathedralSquare", (0.7, 0.68, 0.62), 0, 0.03, -8, 70, 0.02, 120, "concrete")
    box(level, fr, "Nave", STONE, 0, 13, 0, 20, 26, 70, "concrete")
    gable(level, fr, "NaveRoof", SLATE, 0, 26, 0, 20, 70, pitch=45)
    box(level, fr, "Transept", STONE, 0, 11, 14, 50, 22, 16, "concrete")
    for side in (-1, 1):
        box(level, fr, "TranseptRoof", SLATE, 0, 26, 14 + side * 4, 50.6, 0.3, 11.7, "roof",
            rot=(side * 45, 0, 0))
    put(level, "Apse", "cylinder", STONE, fr.at(0, 11, 35), (20, 22, 20), segments=14,
        surface="concrete")
    put(level, "ApseRoof", "cone", SLATE, fr.at(0, 26, 35), (21, 8, 21), segments=14,
        surface="roof")
    for side in (-1, 1):
        box(level, fr, "Tower", STONE, side * 7.5, 27, -38, 10, 54, 10, "concrete")
        put(level, "Spire", "cone", SLATE, fr.at(side * 7.5, 66, -38), (9.5, 24, 9.5),
            segments=8, surface="roof")
        for k in range(6):
            box(level, fr, "Buttress", STONE, side * 11, 8, -28 + 11 * k, 2.2, 16, 3.0,
                "concrete")
    box(level, fr, "CrossingTower", STONE, 0, 32, 14, 12, 14, 12, "concrete")
    put(level, "CrossingSpire", "cone", SLATE, fr.at(0, 53, 14), (11, 28, 11), segments=8,
        surface="roof")
    put(level, "RoseWindow", "cylinder", (0.25, 0.2, 0.55), fr.at(0, 21, -43.1), (9, 0.4, 9),
        rot=(90, fr.yaw, 0), segments=16, surface="glass")
    box(level, fr, "Portal", (0.22, 0.18, 0.15), 0, 4.5, -43.1, 5, 9, 0.4, "wood")
    for side in (-1, 1):
        box(level, fr, "Portal", (0.22, 0.18, 0.15), side * 7.5, 3.5, -43.1, 3, 7, 0.4, "wood")
        for z in (-44, 28):
            lamp_post(level, fr.at(side * 30, 0, z), 5.0)
    level.occ.mark_disc(fr.o[0], fr.o[2], 58.0)
    open_view(level, s0 + l / 2, fr, 70.0)


def terminus(level, args):
    """A terminus hall over the platform: arched iron ribs on columns, a glazed roof between
    them, and the head building across the end of the line with its clock tower."""
    ft = first(level, "station")
    if not ft:
        return
    a, l = ft["at"], ft["len"]
    cx, radius, spring = 6.0, 15.0, 7.0  # the arch's centre off the line, its radius, its foot
    pieces = 8
    bays = max(2, int((l + 20) / 14.0))
    for i in range(bays + 1):
        s = a - 10 + (l + 20) * i / bays
        q, qf = level.at(s)
        fr = Frame(q, yaw_of(qf))
        for side in (-1, 1):
            box(level, fr, "HallColumn", (0.22, 0.3, 0.28), cx + side * radius, spring / 2, 0,
                0.7, spring, 0.7, "panel", metal=True)
        for k in range(pieces):
            t0 = math.pi * k / pieces
            t1 = math.pi * (k + 1) / pieces
            tm = (t0 + t1) / 2
            chord = 2 * radius * math.sin((t1 - t0) / 2)
            x = cx + radius * math.cos(tm)
            y = spring + radius * math.sin(tm)
            tilt = math.degrees(tm) - 90.0  # the tangent's slope at the piece's middle
            box(level, fr, "HallRib", (0.22, 0.3, 0.28), x, y, 0, chord + 0.1, 0.5, 0.5, "panel",
                rot=(0, 0, tilt), metal=True)
            if i < bays:
                box(level, fr, "HallGlass", (0.55, 0.66, 0.7), x, y + 0.3, (l + 20) / bays / 2,
                    chord + 0.1, 0.12, (l + 20) / bays, "glass", rot=(0, 0, tilt))
    # the head building across the end of the line
    q, qf = level.at(a + l + 26)
    fr = Frame(q, yaw_of(qf))
    wall = (0.78, 0.62, 0.46)
    box(level, fr, "TerminusFront", wall, cx, 11, 0, 64, 22, 14, "brick")
    for k in range(3):
        box(level, fr, "TerminusWindows", (0.2, 0.24, 0.3), cx, 5 + 6 * k, 0, 64.2, 2.2, 14.2,
            "windows")
    box(level, fr, "TerminusCornice", STONE, cx, 22.4, 0, 65, 0.8, 15, "concrete")
    box(level, fr, "ClockTower", wall, cx, 21, -2, 10, 42, 10, "brick")
    put(level, "Clock", "cylinder", (0.95, 0.93, 0.85), fr.at(cx, 36, -7.3), (6, 0.3, 6),
        rot=(90, fr.yaw, 0), segments=16, emissive=True)
    put(level, "ClockRoof", "cone", SLATE, fr.at(cx, 46, -2), (11, 8, 11), segments=4,
        surface="roof")
    level.occ.mark_disc(fr.at(cx, 0, 0)[0], fr.at(cx, 0, 0)[2], 34.0)
    for i in range(4):
        q = fr.at(cx, 0, -(l + 20) * i / 3 - 26)
        level.occ.mark_disc(q[0], q[2], 22.0)


def avenues(level, args):
    """Busy avenues off the line: roads out to the blocks, jammed with cars and buses, with
    traffic lights and zebra crossings where they meet the street along the line."""
    count = int(args[0]) if args else 6
    rng = level.rng
    end = level.route.end
    made = 0
    for k in range(count * 3):
        if made >= count:
            break
        s = 120 + (end - 240) * ((k * 0.382) % 1.0)
        side = 1 if k % 2 == 0 else -1
        p, f = level.frame(s, side * 27.0)
        fr = Frame(p, yaw_of(f))
        pts = []
        for x in range(0, 170, 20):
            q = fr.at(side * x, 0.03, 0)
            if not level.occ.free(q[0], q[2], 7):
                break
            pts.append(q)
        if len(pts) < 5:
            continue
        made += 1
        road(level, pts)
        heading = yaw_of(sub(pts[1], pts[0]))
        run = length(sub(pts[-1], pts[0]))
        d = norm(sub(pts[-1], pts[0]))
        across = right_of(d)
        # the queue in both lanes, a bus now and then
        for lane in (-1, 1):
            x = 12.0
            while x < run - 8:
                c = add(add(pts[0], mul(d, x)), mul(across, lane * 1.9))
                if rng.random() < 0.12:
                    bus = Frame((c[0], 0, c[2]), heading + (0 if lane > 0 else 180))
                    box(level, bus, "Bus", rng.choice([(0.85, 0.15, 0.1), (0.1, 0.45, 0.3)]),
                        0, 1.8, 0, 2.5, 3.0, 11.5, "panel", rough=0.35)
                    box(level, bus, "BusWindows", (0.15, 0.2, 0.25), 0, 2.3, 0.3, 2.55, 1.0,
                        9.5, "glass")
                    x += 14.0
                    continue
                level.static.extend(parked_car((c[0], 0.0, c[2]),
                                               heading + (0 if lane > 0 else 180),
                                               rng.choice(CAR_COLOURS)))
                x += rng.uniform(5.6, 7.5)
        # zebra crossing and traffic lights at the avenue's mouth
        for k2 in range(6):
            z = add(add(pts[0], mul(d, 5.0)), mul(across, -3.75 + 1.5 * k2))
            put(level, "Zebra", "box", (0.95, 0.95, 0.92), (z[0], 0.06, z[2]), (0.7, 0.02, 3.0),
                rot=(0, heading, 0), surface="asphalt")
        for lane in (-1, 1):
            t = add(add(pts[0], mul(d, 8.0)), mul(across, lane * 5.2))
            put(level, "SignalPost", "cylinder", POST, (t[0], 2.2, t[2]), (0.18, 4.4, 0.18),
                segments=5, rough=0.4, metal=True)
            put(level, "SignalBox", "box", (0.1, 0.1, 0.1), (t[0], 4.6, t[2]), (0.5, 1.3, 0.4),
                rot=(0, heading, 0))
            put(level, "SignalLamp", "sphere", (0.95, 0.15, 0.1), (t[0], 5.0, t[2]),
                (0.3, 0.3, 0.3), segments=6, emissive=True)


def market(level, args):
    """A market square beside the line: rows of stalls under striped awnings."""
    rng = level.rng
    placed = 0
    for s in samples(level, 150, level.route.end - 200, 90):
        side = rng.choice((-1, 1))
        fr = place_free(level, s, side * 36.0, 20.0)
        if not fr:
            continue
        placed += 1
        box(level, fr, "MarketSquare", (0.66, 0.6, 0.52), 0, 0.03, 0, 30, 0.02, 34, "brick")
        for ix in range(3):
            for iz in range(4):
                x, z = -9 + 9 * ix, -12 + 8 * iz
                stripe = rng.choice([(0.85, 0.15, 0.12), (0.15, 0.45, 0.2), (0.15, 0.3, 0.7),
                                     (0.95, 0.65, 0.1)])
                box(level, fr, "StallTable", TIMBER, x, 0.5, z, 3.2, 1.0, 2.0, "wood")
                box(level, fr, "Produce", rng.choice([(0.9, 0.4, 0.1), (0.5, 0.75, 0.2),
                                                       (0.8, 0.1, 0.15)]),
                    x, 1.08, z, 2.8, 0.16, 1.6, "leaves")
                for k in range(4):
                    col = stripe if k % 2 == 0 else (0.95, 0.95, 0.92)
                    box(level, fr, "Awning", col, x - 1.35 + 0.9 * k, 2.7, z, 0.9, 0.08, 3.0,
                        rot=(-12, 0, 0))
                for px in (-1.6, 1.6):
                    box(level, fr, "StallPost", TIMBER, x + px, 1.3, z + 1.2, 0.1, 2.6, 0.1,
                        "wood")
        level.occ.mark_disc(fr.o[0], fr.o[2], 22.0)
        open_view(level, s, fr, 30.0)
        if placed >= (int(args[0]) if args else 2):
            break


def old_town(level, args):
    """An old town square: a clock tower, a fountain, and gabled brick houses around it."""
    rng = level.rng
    ft = first(level, "junction")
    s = ft["at"] + 200 if ft else level.route.end / 2
    for side in (1, -1):
        fr = place_free(level, s, side * 60.0, 36.0, tries=(0, 25, 50))
        if fr:
            break
    if not fr:
        return
    box(level, fr, "TownSquare", (0.62, 0.56, 0.5), 0, 0.03, 0, 60, 0.02, 60, "brick")
    box(level, fr, "ClockTower", (0.7, 0.55, 0.42), 0, 17, 0, 7, 34, 7, "brick")
    put(level, "TowerCap", "cone", (0.25, 0.45, 0.35), fr.at(0, 38, 0), (8, 8, 8), segments=4,
        surface="roof", metal=True)
    for z in (-3.6, 3.6):
        put(level, "Clock", "cylinder", (0.95, 0.93, 0.85), fr.at(0, 29, z), (4, 0.2, 4),
            rot=(90, fr.yaw, 0), segments=14, emissive=True)
    put(level, "Fountain", "cylinder", STONE, fr.at(14, 0.4, 10), (8, 0.8, 8), segments=14,
        surface="concrete")
    put(level, "FountainWater", "cylinder", WATER, fr.at(14, 0.82, 10), (7, 0.04, 7),
        segments=14, surface="water")
    for k in range(8):
        a = math.radians(22.5 + 45 * k)
        x, z = 34 * math.sin(a), 34 * math.cos(a)
        house = Frame(fr.at(x, 0, z), fr.yaw + math.degrees(a))
        h = rng.uniform(9, 15)
        col = rng.choice([(0.72, 0.4, 0.3), (0.85, 0.78, 0.6), (0.6, 0.5, 0.42),
                          (0.8, 0.62, 0.45)])
        box(level, house, "TownHouse", col, 0, h / 2, 0, 10, h, 9, "brick")
        box(level, house, "TownWindows", (0.2, 0.22, 0.28), 0, h * 0.6, 0, 10.1, 1.4, 9.1,
            "windows")
        gable(level, house, "TownRoof", (0.5, 0.2, 0.14), 0, h, 0, 10, 9, pitch=45)
    level.occ.mark_disc(fr.o[0], fr.o[2], 42.0)
    open_view(level, s, fr, 50.0)


def freight_yard(level, args):
    """A freight yard along the line: sidings on a ballast bed with wagons and tank cars,
    floodlight masts, and goods sheds behind."""
    rng = level.rng
    ft = first(level, "crossing")
    lo = ft["at"] + 60 if ft else 200
    hi = min(level.route.end - 250, lo + 480)
    side = 1
    for s in samples(level, lo, hi, 20):
        q, qf = level.at(s)
        fr = Frame(q, yaw_of(qf))
        for t in range(3):
            x = side * (16 + 5 * t)
            if not level.occ.free(*fr.at(x, 0, 0)[::2], 2.5):
                continue
            box(level, fr, "YardBallast", (0.42, 0.38, 0.34), x, 0.08, 0, 3.6, 0.16, 20.4,
                "ballast")
            for rx in (-0.72, 0.72):
                box(level, fr, "YardRail", (0.5, 0.5, 0.52), x + rx, 0.25, 0, 0.08, 0.16, 20.4,
                    rough=0.3, metal=True)
            if rng.random() < 0.55:
                if rng.random() < 0.3:
                    put(level, "TankWagon", "cylinder", (0.18, 0.18, 0.2), fr.at(x, 2.3, 0),
                        (2.6, 13, 2.6), rot=(90, fr.yaw, 0), segments=12, surface="panel",
                        metal=True)
                else:
                    box(level, fr, "Wagon", rng.choice([(0.45, 0.2, 0.12), (0.2, 0.3, 0.45),
                                                        (0.35, 0.35, 0.32)]),
                        x, 2.3, 0, 2.8, 2.8, 14, "panel", rough=0.5, metal=True)
                box(level, fr, "WagonFrame", (0.1, 0.1, 0.1), x, 0.75, 0, 2.4, 0.5, 14.5,
                    metal=True)
        for t in range(3):
            q2 = fr.at(side * (16 + 5 * t), 0, 0)
            level.occ.mark_disc(q2[0], q2[2], 3.0)
        if int(s) % 100 < 20:
            m = fr.at(side * 33, 0, 0)
            if level.occ.free(m[0], m[2], 2):
                put(level, "FloodMast", "cylinder", POST, (m[0], 11, m[2]), (0.4, 22, 0.4),
                    segments=6, rough=0.4, metal=True)
                box(level, fr, "Floodlight", LAMP, side * 32, 22.2, 0, 3.0, 1.0, 1.0,
                    emissive=True)
                level.occ.mark_disc(m[0], m[2], 2.0)
        if int(s) % 120 < 20:
            shed = place_free(level, s, side * 58.0, 18.0, tries=(0, 15))
            if shed:
                box(level, shed, "GoodsShed", (0.55, 0.5, 0.45), 0, 5, 0, 24, 10, 34, "brick")
                gable(level, shed, "ShedRoof", (0.35, 0.36, 0.38), 0, 10, 0, 24, 34, pitch=20)
                box(level, shed, "ShedDoor", (0.3, 0.32, 0.34), -side * 12.1, 3.5, 0, 0.2, 7, 8,
                    "panel", metal=True)
                level.occ.mark_disc(shed.o[0], shed.o[2], 20.0)


# ------------------------------------------------------------------------------------------------
# Forest landmarks
# ------------------------------------------------------------------------------------------------


def ferns(level, args):
    """Fern beds along the line: low fronds under the trees."""
    rng = level.rng
    n = int(args[0]) if args else 120
    for _ in range(n):
        s = rng.uniform(-40, level.route.end)
        side = rng.choice((-1, 1))
        q, _ = level.frame(s, side * rng.uniform(11, 40))
        if not level.occ.free(q[0], q[2], 2):
            continue
        for k in range(rng.randint(3, 6)):
            a = rng.uniform(0, 360)
            x = q[0] + 1.8 * math.sin(math.radians(a))
            z = q[2] + 1.8 * math.cos(math.radians(a))
            g = (0.2 + rng.uniform(0, 0.1), 0.48 + rng.uniform(0, 0.12), 0.16)
            put(level, "Frond", "cone", g, (x, 0.6, z), (0.8, 1.4, 2.8),
                rot=(rng.uniform(50, 70), a, 0), segments=4, surface="leaves")


def river_side(level, args):
    """A river running beside the line, wider than a stream, with stones on its banks."""
    side = -1.0 if args and args[0] == "left" else 1.0
    rng = level.rng
    pts = []
    for s in samples(level, 40, level.route.end - 60, 30):
        q, _ = level.frame(s, side * (36.0 + 10 * math.sin(s / 140.0)))
        pts.append(q)
    for a1, b1 in zip(pts, pts[1:]):
        m = mul(add(a1, b1), 0.5)
        d = sub(b1, a1)
        if not level.occ.free(m[0], m[2], 9):
            continue
        put(level, "River", "plane", (0.18, 0.36, 0.52), (m[0], 0.03, m[2]),
            (16, 1, length(d) + 4), rot=(0, yaw_of(d), 0), surface="water")
        for bank in (-1, 1):
            if rng.random() < 0.5:
                e = add(m, mul(right_of(norm(d)), bank * 8.8))
                put(level, "BankStone", "sphere", (0.52, 0.52, 0.5), (e[0], 0.2, e[2]),
                    (1.6, 0.8, 1.3), rot=(0, rng.uniform(0, 180), 0), segments=6,
                    surface="concrete", rough=0.95)
    level.occ.mark_line(pts, 10.0)


def deer(level, args, col=(0.52, 0.36, 0.22), antlers=True, name="Meadow"):
    """Deer grazing in meadows by the line."""
    rng = level.rng
    n = int(args[0]) if args else 8
    made = 0
    for s in samples(level, 150, level.route.end, level.route.end / (n / 2 + 1)):
        side = rng.choice((-1, 1))
        fr = place_free(level, s, side * 34.0, 12.0, tries=(0, 10, 20))
        if not fr:
            continue
        box(level, fr, name, (0.5, 0.62, 0.3), 0, 0.02, 0, 24, 0.02, 20, "grass")
        for k in range(2):
            x, z = rng.uniform(-7, 7), rng.uniform(-6, 6)
            beast(level, fr.at(x, 0, z), rng.uniform(0, 360), col, rng.uniform(0.9, 1.1),
                  antlers=antlers and k == 0)
            made += 1
        level.occ.mark_disc(fr.o[0], fr.o[2], 13.0)
        if made >= n:
            break


def wolves(level, args):
    deer(level, args, col=(0.42, 0.42, 0.42), antlers=False, name="Clearing")


def mountain_pass(level, args):
    """The pass: two snow-capped mountains close on both sides of the line at mid-route."""
    rng = level.rng
    s = level.route.end * 0.5
    for side in (-1, 1):
        for lateral in (260, 320, 400):
            q, _ = level.frame(s + rng.uniform(-60, 60), side * lateral)
            wid = 320.0
            if level.occ.free(q[0], q[2], wid * 0.5):
                hgt = rng.uniform(240, 300)
                put(level, "PassMountain", "cone", (0.44, 0.46, 0.48), (q[0], hgt / 2 - 5, q[2]),
                    (wid, hgt, wid * 1.1), segments=9, surface="concrete", rough=0.95)
                put(level, "PassSnow", "cone", (0.93, 0.95, 0.97), (q[0], hgt * 0.86 - 5, q[2]),
                    (wid * 0.3, hgt * 0.3, wid * 0.33), segments=9, rough=0.6)
                level.occ.mark_disc(q[0], q[2], wid * 0.55)
                break


def gorge(level, args):
    """Rock walls close on both sides of the line, around its bridge (or its middle)."""
    rng = level.rng
    l = float(args[0]) if args else 400.0
    ft = first(level, "bridge")
    mid = ft["at"] + ft["len"] / 2 if ft else level.route.end / 2
    for s in samples(level, mid - l / 2, mid + l / 2, 14):
        for side in (-1, 1):
            q, qf = level.frame(s, side * rng.uniform(26, 34))
            hgt = rng.uniform(28, 48)
            if level.occ.free(q[0], q[2], 10):
                g = 0.42 + rng.uniform(0, 0.08)
                put(level, "GorgeWall", "box", (g, g * 0.97, g * 0.92), (q[0], hgt / 2 - 1, q[2]),
                    (14, hgt, 18), rot=(0, yaw_of(qf) + rng.uniform(-14, 14),
                                        side * rng.uniform(4, 10)),
                    surface="concrete", rough=0.95)
                level.occ.mark_disc(q[0], q[2], 9.0)


def ridge(level, args):
    """A long wooded ridge along one side of the line."""
    side = -1.0 if args and args[0] == "left" else 1.0
    rng = level.rng
    for s in samples(level, -40, level.route.end + 200, 70):
        q, qf = level.frame(s, side * rng.uniform(130, 150))
        size = (110.0, rng.uniform(50, 70), 150.0)
        if level.occ.free(q[0], q[2], max(size[0], size[2]) / 2 + 2.0):
            put(level, "Ridge", "sphere", (0.3, 0.44, 0.24), (q[0], -6, q[2]), size,
                rot=(0, yaw_of(qf), 0), segments=14, surface="grass")


def creek(level, args):
    """A creek beside the line with stepping stones across it."""
    rng = level.rng
    pts = []
    for s in samples(level, 60, level.route.end - 100, 35):
        q, _ = level.frame(s, -(30.0 + 9 * math.sin(s / 80.0)))
        pts.append(q)
    for i, (a1, b1) in enumerate(zip(pts, pts[1:])):
        m = mul(add(a1, b1), 0.5)
        d = sub(b1, a1)
        if not level.occ.free(m[0], m[2], 6):
            continue
        put(level, "Creek", "plane", (0.2, 0.4, 0.55), (m[0], 0.03, m[2]), (8, 1, length(d) + 3),
            rot=(0, yaw_of(d), 0), surface="water")
        if i % 6 == 3:
            for k in range(-2, 3):
                e = add(m, mul(right_of(norm(d)), k * 1.6))
                put(level, "SteppingStone", "cylinder", (0.55, 0.55, 0.52), (e[0], 0.1, e[2]),
                    (1.0, 0.3, 1.0), segments=7, surface="concrete", rough=0.95)
        elif rng.random() < 0.4:
            e = add(m, mul(right_of(norm(d)), rng.choice((-1, 1)) * 4.6))
            put(level, "CreekRock", "sphere", (0.5, 0.5, 0.48), (e[0], 0.2, e[2]), (1.4, 0.8, 1.1),
                segments=6, surface="concrete", rough=0.95)
    level.occ.mark_line(pts, 6.0)


def log_house(level, fr, w, l, h, name):
    box(level, fr, name, (0.48, 0.32, 0.2), 0, h / 2, 0, w, h, l, "wood")
    for k in range(int(h / 0.5)):
        box(level, fr, name + "Log", (0.4, 0.26, 0.16), 0, 0.25 + 0.5 * k, 0, w + 0.3, 0.12,
            l + 0.3, "wood")
    gable(level, fr, name + "Roof", (0.3, 0.22, 0.16), 0, h, 0, w, l, pitch=38)
    box(level, fr, name + "Chimney", (0.5, 0.48, 0.45), w * 0.3, h + w * 0.45, l * 0.3, 1.2,
        w * 0.5, 1.2, "brick")
    box(level, fr, name + "Door", (0.25, 0.16, 0.1), 0, 1.1, -l / 2 - 0.05, 1.2, 2.2, 0.1,
        "wood")


def cabin(level, args):
    """A log cabin near the line."""
    fr = place_free(level, level.route.end * 0.35, 32.0, 9.0, tries=(0, 15, 30))
    if fr:
        log_house(level, fr, 7, 9, 3.2, "Cabin")
        level.occ.mark_disc(fr.o[0], fr.o[2], 9.0)


def lodge(level, args):
    """The hunter's lodge by the bridge, with antlers over its door."""
    ft = first(level, "bridge")
    s = ft["at"] + ft["len"] + 160 if ft else level.route.end * 0.4
    fr = place_free(level, s, -34.0, 12.0, tries=(0, 15, 30))
    if fr:
        log_house(level, fr, 11, 14, 4.0, "Lodge")
        for side in (-1, 1):
            box(level, fr, "LodgeAntler", (0.85, 0.8, 0.7), side * 0.6, 3.4, -7.2, 0.12, 1.2,
                0.12, rot=(0, 0, side * 35))
        level.occ.mark_disc(fr.o[0], fr.o[2], 12.0)


def hides(level, args):
    """Raised hunting hides at the wood's edge."""
    n = int(args[0]) if args else 3
    for k in range(n):
        s = level.route.end * (k + 0.6) / (n + 0.5)
        fr = place_free(level, s, (1 if k % 2 else -1) * 22.0, 3.0, tries=(0, 6, 12))
        if not fr:
            continue
        for lx in (-0.9, 0.9):
            for lz in (-0.9, 0.9):
                box(level, fr, "HideLeg", TIMBER, lx, 2.5, lz, 0.18, 5.0, 0.18, "wood")
        box(level, fr, "HideBox", (0.4, 0.3, 0.2), 0, 5.8, 0, 2.2, 1.8, 2.2, "wood")
        box(level, fr, "HideRoof", (0.3, 0.24, 0.18), 0, 6.9, 0, 2.6, 0.15, 2.6, "wood",
            rot=(12, 0, 0))
        box(level, fr, "HideLadder", TIMBER, 0, 2.6, -1.6, 0.6, 5.4, 0.1, "wood",
            rot=(-18, 0, 0))
        level.occ.mark_disc(fr.o[0], fr.o[2], 3.0)


def trestle(level, args):
    """Timber trestles under the bridge: slanted legs, cross braces and cap beams every bay."""
    ft = first(level, "bridge")
    if not ft:
        return
    for _, _, fr, top in bays(level, ft["at"] - 70.0, ft["len"] + 140.0, 9.0, 2.0):
        for side in (-1, 1):
            box(level, fr, "TrestleLeg", TIMBER, side * (2.2 + top * 0.08), top / 2, 0, 0.4,
                top + 0.4, 0.4, "wood", rot=(0, 0, -side * 9))
        box(level, fr, "TrestleCap", TIMBER, 0, top, 0, 5.6, 0.5, 0.5, "wood")
        brace = math.hypot(4.4, top * 0.5)
        for side in (-1, 1):
            box(level, fr, "TrestleBrace", (0.4, 0.28, 0.17), 0, top * 0.5, 0.1 * side,
                0.18, brace, 0.18, "wood",
                rot=(0, 0, side * math.degrees(math.atan2(4.4, top * 0.5))))


def logging(level, args):
    """A logging camp: stacked log piles, stumps and an open saw shed."""
    rng = level.rng
    made = 0
    for s in samples(level, 200, level.route.end - 150, 160):
        fr = place_free(level, s, rng.choice((-1, 1)) * 24.0, 10.0, tries=(0, 8, 16))
        if not fr:
            continue
        made += 1
        for row, count in enumerate((4, 3, 2)):
            for k in range(count):
                put(level, "Log", "cylinder", (0.5, 0.36, 0.22),
                    fr.at(-2.4 + 1.2 * k + 0.6 * row, 0.55 + 0.95 * row, 0), (1.1, 9, 1.1),
                    rot=(90, fr.yaw, 0), segments=8, surface="bark")
        for k in range(5):
            put(level, "Stump", "cylinder", (0.45, 0.33, 0.2),
                fr.at(rng.uniform(-9, 9), 0.3, rng.uniform(6, 12)), (0.9, 0.6, 0.9), segments=7,
                surface="bark")
        if made % 2 == 1:
            for lx in (-4, 4):
                for lz in (-5, 5):
                    box(level, fr, "ShedPost", TIMBER, 9 + lx, 2.2, lz, 0.3, 4.4, 0.3, "wood")
            gable(level, fr, "ShedRoof", (0.35, 0.3, 0.25), 9, 4.4, 0, 9, 11, pitch=25)
            box(level, fr, "SawBench", (0.5, 0.5, 0.52), 9, 0.6, 0, 1.2, 1.2, 6, "panel",
                metal=True)
        level.occ.mark_disc(fr.o[0], fr.o[2], 14.0)


def summit(level, args):
    """The summit ahead: a great snow-capped peak beyond the end of the line, snowfields on the
    slopes near it, and an observatory dome on a knoll."""
    end = level.route.end
    p, f = level.at(end)
    peak = add(p, mul(f, 900.0))
    put(level, "Summit", "cone", (0.46, 0.48, 0.5), (peak[0], 235, peak[2]), (900, 480, 800),
        segments=11, surface="concrete", rough=0.95)
    put(level, "SummitSnow", "cone", (0.95, 0.96, 0.98), (peak[0], 385, peak[2]),
        (380, 190, 340), segments=11, rough=0.6)
    rng = level.rng
    for s in samples(level, end * 0.5, end, 90):
        for side in (-1, 1):
            q, _ = level.frame(s, side * rng.uniform(60, 110))
            size = (rng.uniform(30, 50), 2.0, rng.uniform(30, 60))
            if level.occ.free(q[0], q[2], max(size[0], size[2]) / 2 + 2):
                put(level, "Snowfield", "cylinder", (0.93, 0.95, 0.97), (q[0], 0.1, q[2]),
                    size, segments=10, rough=0.6)
    fr = place_free(level, end * 0.8, 70.0, 14.0, tries=(0, 20, 40))
    if fr:
        put(level, "Knoll", "cone", (0.4, 0.44, 0.36), fr.at(0, 4, 0), (26, 8, 26), segments=10,
            surface="grass")
        put(level, "Observatory", "cylinder", (0.9, 0.9, 0.88), fr.at(0, 10, 0), (8, 4, 8),
            segments=14, surface="concrete")
        put(level, "ObservatoryDome", "sphere", (0.8, 0.82, 0.85), fr.at(0, 12, 0), (8, 8, 8),
            segments=14, surface="panel", metal=True)
        level.occ.mark_disc(fr.o[0], fr.o[2], 14.0)


# ------------------------------------------------------------------------------------------------
# The word table
# ------------------------------------------------------------------------------------------------

WORDS = {
    "canal": canal, "harbour": harbour, "viaduct": viaduct, "cathedral": cathedral,
    "terminus": terminus, "avenues": avenues, "market": market, "oldtown": old_town,
    "freightyard": freight_yard, "ferns": ferns, "river": river_side, "deer": deer,
    "wolves": wolves, "pass": mountain_pass, "gorge": gorge, "ridge": ridge, "creek": creek,
    "cabin": cabin, "lodge": lodge, "hides": hides, "trestle": trestle, "logging": logging,
    "summit": summit,
}


def build(level):
    for w in level.landmark_words:
        words = w.split()
        fn = WORDS.get(words[0])
        if fn is None:
            raise SystemExit("%s: unknown landmark: %s" % (level.name, w))
        fn(level, words[1:])
