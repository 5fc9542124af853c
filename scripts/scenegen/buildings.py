"""The city's buildings: a facade with its window grid (the renderer's "windows" surface) and
a glass band or two on the upper floors that show it in plain colour too, a door and sometimes
shop windows on the ground floor of the row by the line, and a roof that suits the height: a
pitched tile roof on most low houses, a parapet on the blocks by the line, a plant room or a
water tank on some. Heights vary by row, and now and then a tower stands out. Level files are
downloaded, so the parts are few: the surface draws the fine detail. All static scenery (the
renderer's batches)."""

import math

from scenegen.geometry import add, mul, right_of
from scenegen.materials import CONCRETE, FACADE, GLASS, ROOF
from scenegen.scene import part

FLOOR = 3.2          # metres a storey
TILES = [(0.55, 0.24, 0.17), (0.42, 0.2, 0.16), (0.33, 0.32, 0.35)]
SHOP_GLASS = (0.3, 0.42, 0.5)
DOOR = (0.22, 0.15, 0.1)


def height_for(rng, row):
    """A building's height in the row `row` (0 by the street, 2 furthest back)."""
    h = rng.uniform(7, 16) * (1 + row * 0.9) * rng.uniform(0.7, 1.3)
    if row > 0 and rng.random() < 0.1:
        h *= 1.7  # a tower over its neighbours
    return h


def building(level, q, f, side, w, d, hgt, col, row):
    """A building centred at `q` whose walls run along the line's direction `f`; `side` is -1
    left of the line, +1 right; `w` is across the line, `d` along it."""
    rng = level.rng
    yaw = math.degrees(math.atan2(f[0], f[2]))
    out = level.static
    out.append(part("Building", "box", col, (q[0], hgt / 2, q[2]), (w, hgt, d), rot=(0, yaw, 0),
                    material=FACADE))
    dark = (col[0] * 0.45, col[1] * 0.5, col[2] * 0.6)
    # Glass bands on one or two upper floors (the surface's grid draws the rest).
    floors = int((hgt - 1.0) / FLOOR)
    bands = [] if floors < 3 else [floors // 2] if floors < 12 else [floors // 3, 2 * floors // 3]
    for k in bands:
        out.append(part("Windows", "box", dark, (q[0], k * FLOOR + 1.7, q[2]),
                        (w + 0.12, 1.3, d + 0.12), rot=(0, yaw, 0), material=GLASS))
    if row == 0:
        # The ground floor towards the line: a door, and shop windows on some.
        near = add(q, mul(right_of(f), -side * (w / 2 + 0.04)))
        if rng.random() < 0.2:
            out.append(part("ShopWindows", "box", SHOP_GLASS, (near[0], 1.7, near[2]),
                            (0.1, 1.8, d * 0.6), rot=(0, yaw, 0), material=GLASS))
        door = add(near, mul(f, d * 0.38))
        out.append(part("Door", "box", DOOR, (door[0], 1.15, door[2]), (0.14, 2.3, 1.5),
                        rot=(0, yaw, 0)))
    roof(level, q, yaw, w, d, hgt, col, row)


def roof(level, q, yaw, w, d, hgt, col, row):
    rng = level.rng
    out = level.static
    if row == 0 and hgt < 13 and rng.random() < 0.75:
        # Two tiled slopes meeting at a ridge along the line, overhanging the walls.
        pitch = 32.0
        half = w / 2 + 0.4
        slope = half / math.cos(math.radians(pitch))
        rise = half * math.tan(math.radians(pitch))
        tile = rng.choice(TILES)
        r = right_of((math.sin(math.radians(yaw)), 0.0, math.cos(math.radians(yaw))))
        for s in (-1, 1):
            c = add(q, mul(r, s * half / 2))
            out.append(part("Roof", "box", tile, (c[0], hgt + rise / 2, c[2]),
                            (slope, 0.22, d + 0.8), rot=(0, yaw, -s * pitch), material=ROOF))
        return
    # A flat roof: a parapet on the blocks near the line, a plant room or a water tank on some.
    if row == 0:
        cap = (col[0] * 0.75, col[1] * 0.75, col[2] * 0.75)
        out.append(part("Parapet", "box", cap, (q[0], hgt + 0.3, q[2]), (w + 0.3, 0.6, d + 0.3),
                        rot=(0, yaw, 0), material=CONCRETE))
    pick = rng.random()
    if pick < 0.15:
        out.append(part("RoofBox", "box", (0.42, 0.42, 0.44), (q[0], hgt + 1.2, q[2]),
                        (w * 0.4, 2.4, d * 0.35), rot=(0, yaw, 0), material=CONCRETE))
    elif pick < 0.22:
        out.append(part("WaterTank", "cylinder", (0.4, 0.3, 0.22), (q[0], hgt + 1.8, q[2]),
                        (2.6, 3.0, 2.6), segments=10, material=ROOF))
