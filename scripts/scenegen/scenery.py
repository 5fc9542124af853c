"""Everything around the line: the ground, bridges over rivers, cuttings, and the city's streets,
buildings and skyline or the forest's hills, mountains, woods, rocks and streams."""

import math

from scenegen import buildings
from scenegen.cars import parked_car
from scenegen.geometry import add, length, mul, norm, right_of, sub, yaw_of
from scenegen.palette import CAR_COLOURS, CITY_PALETTE, POST
from scenegen.materials import (BARK, CONCRETE, EARTH, FACADE, GRASS, LEAVES, METAL, STONE,
                                 WATER)
from scenegen.road_end import road_end
from scenegen.route import BRIDGE_HEIGHT, RAIL_Y, VISIBLE_RUNOUT
from scenegen.scene import mesh, obj, part, r3
from scenegen.surfaces import material


# The ground's squares are at most this many metres a side. As one plane the ground would be two
# triangles kilometres across, most of them far outside the picture; the depth a rasteriser
# interpolates over such a triangle strays by more than the few centimetres a road lies above
# it, by an amount that changes with the window's shape, so that whole streets sank under the
# grass in one window and showed in another. Squares of this size keep that error far below the
# layers' separation (roads 3 cm up, their markings 1 cm above that) wherever the chase view
# reaches.
GROUND_SQUARE = 100.0


def ground(level):
    xs = [p[0] for p in level.vis_track.points]
    zs = [p[2] for p in level.vis_track.points]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    w, d = max(xs) - min(xs) + 2400, max(zs) - min(zs) + 2400
    col = (0.36, 0.52, 0.26) if level.theme == "forest" else (0.44, 0.5, 0.38)
    level.bounds = (min(xs), max(xs), min(zs), max(zs))
    squares = min(128, int(math.ceil(max(w, d) / GROUND_SQUARE)))
    level.static.append(obj("Ground", pos=(cx, 0, cz), scale=(w, 1, d),
                           comps=[mesh("grid", col, material=GRASS, segments=squares)]))
    level.static.append(obj("GroundCollider", pos=(cx, -1, cz),
                           comps=[{"type": "BoxCollider", "center": [0, 0, 0],
                                   "size": r3((w, 2, d))}]))


def bridge(level, ft):
    a, l = ft["at"], ft["len"]
    mid = a + l / 2
    p, f = level.at(mid)
    r = right_of(f)
    yaw = yaw_of(f)
    h = BRIDGE_HEIGHT
    # river (or, in the city, a canal) under the bridge
    width = l * 0.7
    river_col = (0.18, 0.36, 0.55) if level.theme == "forest" else (0.2, 0.33, 0.42)
    rpts = []
    phase = level.rng.uniform(0, 6.28)
    wave = level.mix.get("riverWave", 14.0)  # metres the river winds (0: a straight canal)
    for x in range(-700, 701, 50):
        q = add(add(p, mul(r, float(x))), mul(f, wave * (math.sin(x / 110.0 + phase)
                                                     - math.sin(phase))))
        rpts.append(q)
    for a1, b1 in zip(rpts, rpts[1:]):
        m = mul(add(a1, b1), 0.5)
        d = sub(b1, a1)
        level.static.append(part("River", "plane", river_col, (m[0], 0.03, m[2]),
                                (width, 1, length(d) + 2.0), rot=(0, yaw_of(d), 0), material=WATER))
        for side in (-1, 1):
            e = add(m, mul(right_of(norm(d)), side * (width / 2 + 1.5)))
            level.static.append(part("RiverBank", "box", (0.42, 0.36, 0.25),
                                    (e[0], 0.15, e[2]), (3.0, 0.3, length(d) + 2.0),
                                    rot=(0, yaw_of(d), 0), material=EARTH))
    level.occ.mark_line(rpts, width / 2 + 4.0)
    level.river_lines.append((rpts, width))
    # deck, girders and piers
    deck_y = RAIL_Y + h - 0.45
    s0 = a - 4
    s1 = a + l + 4
    n = max(2, int(math.ceil((s1 - s0) / 12.0)))
    for i in range(n):
        s = s0 + (s1 - s0) * (i + 0.5) / n
        q, qf = level.at(s)
        y = RAIL_Y + level.route.height(s) - 0.45
        seg = (s1 - s0) / n + 0.1
        level.static.append(part("Deck", "box", (0.5, 0.48, 0.45), (q[0], y - 0.4, q[2]),
                                (5.4, 0.8, seg), rot=(0, yaw_of(qf), 0), material=CONCRETE))
        for side in (-1, 1):
            g = add(q, mul(right_of(qf), side * 2.9))
            level.static.append(part("Girder", "box", (0.25, 0.3, 0.45),
                                    (g[0], y + 0.7, g[2]), (0.35, 1.6, seg),
                                    rot=(0, yaw_of(qf), 0), material=METAL))
    npier = max(2, int(l / 30.0) + 1)
    for i in range(npier + 1):
        s = a + l * i / npier
        q, qf = level.at(s)
        y = RAIL_Y + level.route.height(s) - 1.3
        level.static.append(part("Pier", "box", (0.55, 0.52, 0.48), (q[0], y / 2, q[2]),
                                (4.5, y, 2.2), rot=(0, yaw_of(qf), 0), material=CONCRETE))
    _ = deck_y


def cutting(level, ft):
    a, l = ft["at"], ft["len"]
    s = a
    col = (0.34, 0.42, 0.22) if level.theme == "forest" else (0.45, 0.43, 0.36)
    while s < a + l:
        q, qf = level.at(s + 10)
        if level.route.height(s + 10) < 0.3:
            for side in (-1, 1):
                e = add(q, mul(right_of(qf), side * 10.5))
                level.static.append(part("CuttingSide", "box", col, (e[0], 2.6, e[2]),
                                        (12.0, 1.2, 21.0),
                                        rot=(0, yaw_of(qf), side * -28.0), material=GRASS))
                t = add(q, mul(right_of(qf), side * 19.0))
                level.static.append(part("CuttingTop", "box", col, (t[0], 5.0, t[2]),
                                        (6.0, 10.0, 21.0), rot=(0, yaw_of(qf), 0), material=GRASS))
        s += 20.0


def samples_along(level, spacing, lo=-60.0, hi=None):
    hi = level.route.end + VISIBLE_RUNOUT - 20 if hi is None else hi
    s = lo
    while s < hi:
        yield s
        s += spacing


def swaying(p, metres):
    """`p` (a tree's crown) bends in the wind by up to `metres` at 10 m up."""
    p["components"][0]["sway"] = metres
    return p


def tree(level, x, z, scale):
    """A fir, a broadleaf or (where the level's mix has "birches") a birch. The mix's "firs"
    is the share of firs (0.7 in the forest, 0.3 in the city)."""
    rng = level.rng
    birches = level.mix.get("birches", 0.0)
    if birches and rng.random() < birches:
        birch(level, x, z, scale)
        return
    firs = level.mix.get("firs", 0.7 if level.theme == "forest" else 0.3)
    if rng.random() < firs:
        h = 9.0 * scale
        g = (0.12 + rng.uniform(0, 0.06), 0.32 + rng.uniform(0, 0.1), 0.14)
        level.static.append(part("Trunk", "cylinder", (0.32, 0.22, 0.14),
                                (x, 0.8 * scale, z), (0.5 * scale, 1.6 * scale,
                                                      0.5 * scale), segments=5, material=BARK))
        level.static.append(swaying(part("Fir", "cone", g, (x, 1.2 * scale + h / 2, z),
                                         (4.2 * scale, h, 4.2 * scale), segments=7,
                                         material=LEAVES), 0.35))
    else:
        g = (0.22 + rng.uniform(0, 0.1), 0.45 + rng.uniform(0, 0.1), 0.16)
        level.static.append(part("Trunk", "cylinder", (0.34, 0.24, 0.15),
                                (x, 1.5 * scale, z), (0.5 * scale, 3.0 * scale,
                                                      0.5 * scale), segments=5, material=BARK))
        level.static.append(swaying(part("Crown", "sphere", g, (x, 4.6 * scale, z),
                                         (5.0 * scale, 4.4 * scale, 5.0 * scale), segments=8,
                                         material=LEAVES),
                                    0.45))


def birch(level, x, z, scale):
    """A birch: a tall white trunk and a light, narrow crown."""
    rng = level.rng
    level.static.append(part("BirchTrunk", "cylinder", (0.9, 0.88, 0.84),
                             (x, 2.6 * scale, z), (0.36 * scale, 5.2 * scale, 0.36 * scale),
                             segments=5, material=BARK))
    g = (0.42 + rng.uniform(0, 0.1), 0.62 + rng.uniform(0, 0.08), 0.22)
    level.static.append(swaying(part("BirchCrown", "sphere", g, (x, 6.4 * scale, z),
                                     (3.2 * scale, 5.0 * scale, 3.2 * scale), segments=8,
                                     material=LEAVES), 0.55))


def forest_scenery(level):
    rng = level.rng
    # hills on both sides, some close enough to frame the line
    mix = level.mix
    for s in samples_along(level, 130.0, -80):
        for side in (-1, 1):
            if rng.random() < 0.55 * mix.get("hills", 1.0):
                dist = rng.uniform(70, 220)
                q, qf = level.frame(s, side * dist)
                rad = rng.uniform(45, 110)
                g = (0.28 + rng.uniform(0, 0.08), 0.46 + rng.uniform(0, 0.08), 0.22)
                size = (rad * 2, rad * rng.uniform(0.35, 0.6), rad * 2 * rng.uniform(0.8, 1.3))
                yaw = rng.uniform(0, 180)
                # A hill rises almost to the rim of its ellipse: the whole footprint stays off
                # the track (a hill reaching the line swallows the train).
                if level.occ.free(q[0], q[2], max(size[0], size[2]) / 2 + 2.0):
                    level.static.append(part("Hill", "sphere", g, (q[0], -rad * 0.08, q[2]),
                                            size, rot=(0, yaw, 0), segments=14, material=GRASS))
    # mountains in the haze on both sides of the valley
    for s in samples_along(level, 420.0, -300):
        for side in (-1, 1):
            q, _ = level.frame(s + rng.uniform(-150, 150), side * rng.uniform(650, 1000))
            hgt = rng.uniform(160, 340)
            wid = rng.uniform(380, 640)
            level.static.append(part("Mountain", "cone", (0.4, 0.47, 0.52),
                                    (q[0], hgt / 2 - 5, q[2]), (wid, hgt, wid * 1.2),
                                    rot=(0, rng.uniform(0, 90), 0), segments=9, material=STONE))
            level.static.append(part("Snow", "cone", (0.93, 0.95, 0.97),
                                    (q[0], hgt * 0.88 - 5, q[2]),
                                    (wid * 0.24, hgt * 0.24, wid * 0.29),
                                    segments=9))
    # woods: clusters along the line, near enough to be seen from the cab
    n_trees = 0
    for s in samples_along(level, 11.0, -60):
        for side in (-1, 1):
            if rng.random() < 0.62 * mix.get("trees", 1.0):
                dist = rng.uniform(13, 70) if rng.random() < 0.75 else rng.uniform(70, 160)
                q, _ = level.frame(s + rng.uniform(-4, 4), side * dist)
                sc = rng.uniform(0.8, 1.5)
                if level.occ.free(q[0], q[2], 2.5 * sc):
                    tree(level, q[0], q[2], sc)
                    level.occ.mark_disc(q[0], q[2], 1.5)
                    n_trees += 1
    # rocks and meadow patches
    for s in samples_along(level, 60.0, -40):
        side = rng.choice((-1, 1))
        q, qf = level.frame(s, side * rng.uniform(10, 40))
        if level.occ.free(q[0], q[2], 3):
            sc = rng.uniform(1.0, 3.0)
            level.static.append(part("Rock", "sphere", (0.5, 0.5, 0.48), (q[0], 0.2, q[2]),
                                    (sc * 1.6, sc, sc * 1.3),
                                    rot=(0, rng.uniform(0, 180), 0), segments=6, material=STONE))
    # a stream running beside the line for a while (no bridge needed: it stays clear)
    if not level.features("bridge") or mix.get("stream"):
        pts = []
        for s in samples_along(level, 40.0, 100, min(level.route.end, 1400)):
            q, _ = level.frame(s, -34.0 - 8 * math.sin(s / 90.0))
            pts.append(q)
        for a1, b1 in zip(pts, pts[1:]):
            m = mul(add(a1, b1), 0.5)
            d = sub(b1, a1)
            if level.occ.free(m[0], m[2], 6):
                level.static.append(part("Stream", "plane", (0.2, 0.4, 0.58),
                                        (m[0], 0.03, m[2]), (9, 1, length(d) + 3),
                                        rot=(0, yaw_of(d), 0), material=WATER))


def city_scenery(level):
    """Streets, buildings, park trees and the skyline; the level's mix scales each ("parked",
    "buildings", "tall", "trees", "towers": 1 is the usual density or height)."""
    rng = level.rng
    mix = level.mix
    # streets beside the line on both sides where there is room
    for side in (-1, 1):
        off = side * 17.0
        run = []

        def flush():
            if len(run) >= 5:
                rid = level.uid("street")
                level.static.append(obj("Street", oid=rid, comps=[
                    {"type": "Path", "points": [r3(x) for x in run], "mode": "catmullRom"},
                    mesh("road", (1, 1, 1), path=rid)]))
                level.occ.mark_line(run, 6.0)
                road_end(level, run[0], run[1])
                road_end(level, run[-1], run[-2])
                # street lamps along it
                for k, q in enumerate(run):
                    if k % 3 == 0:
                        lq = add(q, (0, 0, 0))
                        _, ff = nearest_dir(run, k)
                        lp = add(lq, mul(right_of(ff), side * 4.6))
                        level.static.append(part("LampPost", "cylinder", POST,
                                                (lp[0], 3.0, lp[2]), (0.16, 6.0, 0.16),
                                                segments=5, material=METAL))
                        level.static.append(part("LampHead", "sphere", (1.0, 0.93, 0.7),
                                                (lp[0], 6.1, lp[2]), (0.55, 0.35, 0.55),
                                                emissive=True, segments=6))
                    elif rng.random() < 0.25 * mix.get("parked", 1.0):
                        _, ff = nearest_dir(run, k)
                        cp = add(q, mul(right_of(ff), side * 2.1))
                        level.static.extend(parked_car((cp[0], 0.0, cp[2]),
                                                       yaw_of(ff) + (0 if side > 0 else 180),
                                                       rng.choice(CAR_COLOURS)))
            run.clear()

        for s in samples_along(level, 20.0, -80):
            q, _ = level.frame(s, off)
            if level.occ.free(q[0], q[2], 3.5):
                run.append((q[0], 0.03, q[2]))
            else:
                flush()
        flush()
    # buildings: rows behind the streets, taller further from the line
    for s in samples_along(level, 26.0, -90):
        for side in (-1, 1):
            for rowk, (lo, hi) in enumerate(((24, 34), (46, 70), (90, 140))):
                if rowk == 2 and rng.random() < 0.6:
                    continue
                if rng.random() > mix.get("buildings", 1.0):
                    continue
                w = rng.uniform(9, 14)
                d = rng.uniform(10, 18)
                q, qf = level.frame(s, side * (rng.uniform(lo, hi) + d / 2))
                if not level.occ.free(q[0], q[2], max(w, d) / 2 + 1):
                    continue
                hgt = buildings.height_for(rng, rowk) * mix.get("tall", 1.0)
                buildings.building(level, q, qf, side, w, d, hgt, rng.choice(CITY_PALETTE), rowk)
                level.occ.mark_disc(q[0], q[2], max(w, d) / 2 + 0.5)
    # trees in the gaps (small parks)
    for s in samples_along(level, 25.0, -60):
        if rng.random() < 0.5 * mix.get("trees", 1.0):
            side = rng.choice((-1, 1))
            q, _ = level.frame(s, side * rng.uniform(11, 40))
            if level.occ.free(q[0], q[2], 3):
                tree(level, q[0], q[2], rng.uniform(0.7, 1.0))
                level.occ.mark_disc(q[0], q[2], 2.0)
    # skyline towers in the haze
    for s in samples_along(level, 150.0, -200):
        for side in (-1, 1):
            q, qf = level.frame(s + rng.uniform(-60, 60), side * rng.uniform(260, 520))
            if not level.occ.free(q[0], q[2], 30) or rng.random() > mix.get("towers", 1.0):
                continue
            hgt = rng.uniform(50, 150)
            level.static.append(part("Tower", "box", rng.choice(CITY_PALETTE[2:5]),
                                    (q[0], hgt / 2, q[2]),
                                    (rng.uniform(25, 45), hgt, rng.uniform(25, 45)),
                                    rot=(0, yaw_of(qf) + rng.uniform(-20, 20), 0), material=FACADE))


def nearest_dir(run, k):
    a = run[max(0, k - 1)]
    b = run[min(len(run) - 1, k + 1)]
    d = sub(b, a)
    return run[k], norm((d[0], 0, d[2]))
