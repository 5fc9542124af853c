"""Where a road stops: a paved turning place and, where there is room, the place it leads to (a
farmhouse and its barn in the forest, a block with a yard in the city), so no road runs out into
the grass."""

import math

from scenegen.geometry import add, mul, norm, right_of, sub, yaw_of
from scenegen.palette import CITY_PALETTE
from scenegen.scene import part

ROAD_SURFACE = (0.2, 0.2, 0.22)  # the road mesh's own surface colour
TURN_RADIUS = 6.5
# Heights over the road's surface. The road mesh lifts its centre line 1 cm; the turning place
# covers the road's last dashes with its top a clear 1.5 cm over them, and the yard lies a
# clear 1.5 cm under that top (layers closer than a centimetre or so trade places in the
# distance, where the depth buffer can no longer tell them apart).
TURN_TOP = 0.025
TURN_THICKNESS = 0.02
YARD_TOP = 0.01


def _pick(q, n):
    """A choice among n that follows from the place, not from the level's random stream."""
    return int(abs(math.sin(q[0] * 0.137 + q[2] * 0.311) * 10000.0)) % n


def road_end(level, end, before):
    """Ends the road whose last point is `end` (and whose point before it is `before`)."""
    d = sub(end, before)
    f = norm((d[0], 0.0, d[2]))
    yaw = yaw_of(f)
    level.static.append(part("RoadEnd", "cylinder", ROAD_SURFACE,
                             (end[0], end[1] + TURN_TOP - TURN_THICKNESS / 2, end[2]),
                             (2 * TURN_RADIUS, TURN_THICKNESS, 2 * TURN_RADIUS), segments=16))
    # Beyond the road's own margin (the scenery keeps 10 m off its end), with a yard between.
    c = add(end, mul(f, TURN_RADIUS + 10.5))
    room = level.occ.free(c[0], c[2], 3.0)
    level.occ.mark_disc(end[0], end[2], TURN_RADIUS)
    if not room:
        return
    y = add(end, mul(f, TURN_RADIUS + 3.0))
    level.static.append(part("Yard", "box", (0.5, 0.46, 0.4), (y[0], end[1] + YARD_TOP - 0.01, y[2]),
                             (11.0, 0.02, 8.0), rot=(0, yaw, 0)))
    if level.theme == "forest":
        farm(level, c, f, yaw)
    else:
        block(level, c, yaw)
    level.occ.mark_disc(c[0], c[2], 8.5)


def farm(level, c, f, yaw):
    """A farmhouse across the road's end, with a pitched roof, and a barn beside it."""
    wall = [(0.88, 0.84, 0.72), (0.8, 0.74, 0.62), (0.9, 0.9, 0.86)][_pick(c, 3)]
    roof = (0.55, 0.18, 0.12)
    level.static.append(part("Farmhouse", "box", wall, (c[0], 2.2, c[2]), (10.0, 4.4, 7.0),
                             rot=(0, yaw, 0)))
    # A gable roof: two slabs meeting over the house's long ridge, across the road.
    for side in (-1, 1):
        r = add(c, mul(f, side * 1.8))
        level.static.append(part("FarmRoof", "box", roof, (r[0], 5.65, r[2]), (10.6, 0.3, 4.6),
                                 rot=(side * 35, yaw, 0)))
    level.static.append(part("FarmDoor", "box", (0.35, 0.22, 0.14),
                             (c[0] - f[0] * 3.52, 1.1, c[2] - f[2] * 3.52), (1.4, 2.2, 0.06),
                             rot=(0, yaw, 0)))
    b = add(c, mul(right_of(f), 11.0))
    if level.occ.free(b[0], b[2], 5.0):
        level.static.append(part("Barn", "box", (0.6, 0.2, 0.14), (b[0], 2.8, b[2]),
                                 (7.0, 5.6, 8.0), rot=(0, yaw, 0)))
        level.static.append(part("BarnRoof", "box", (0.3, 0.3, 0.32), (b[0], 5.8, b[2]),
                                 (7.4, 0.4, 8.4), rot=(0, yaw, 0)))
        level.occ.mark_disc(b[0], b[2], 5.5)


def block(level, c, yaw):
    """A city block across the road's end, its windows banded, a yard gate facing the road."""
    col = CITY_PALETTE[_pick(c, len(CITY_PALETTE))]
    h = 10.0 + 4.0 * _pick(c, 3)
    level.static.append(part("EndBuilding", "box", col, (c[0], h / 2, c[2]), (16.0, h, 10.0),
                             rot=(0, yaw + 90, 0)))
    dark = (col[0] * 0.45, col[1] * 0.5, col[2] * 0.6)
    level.static.append(part("Windows", "box", dark, (c[0], h * 0.6, c[2]), (16.15, 1.4, 10.15),
                             rot=(0, yaw + 90, 0)))
