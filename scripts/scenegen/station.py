"""The station: platform, canopy, building, name board, the stop point with its board, and the
speed zone before it."""

from scenegen.geometry import add, mul, right_of, yaw_of
from scenegen.materials import BRICK, CONCRETE, METAL, ROOF
from scenegen.palette import POST, WHITE
from scenegen.scene import obj, part
from scenegen.station_furniture import furniture, house_front

# Metres of speed zone before the stop point: room to come down to the limit and hold it.
STOP_ZONE = 200.0


def station(level, ft):
    a, l = ft["at"], ft["len"]
    mid = a + l / 2
    p, f = level.at(mid)
    r = right_of(f)
    yaw = yaw_of(f)
    plat = add(p, mul(r, 4.3))
    level.static.append(part("Platform", "box", (0.62, 0.6, 0.56), (plat[0], 0.5, plat[2]),
                            (4.4, 1.0, l), rot=(0, yaw, 0), material=CONCRETE))
    edge = add(p, mul(r, 2.25))
    level.static.append(part("PlatformEdge", "box", (0.95, 0.85, 0.15),
                            (edge[0], 1.01, edge[2]), (0.3, 0.02, l), rot=(0, yaw, 0)))
    # canopy over the middle of the platform
    cl = l * 0.5
    for k in range(5):
        q = add(plat, mul(f, -cl / 2 + cl * k / 4))
        level.static.append(part("CanopyPost", "cylinder", (0.3, 0.3, 0.33),
                                (q[0] + r[0] * 1.2, 2.5, q[2] + r[2] * 1.2),
                                (0.2, 3.0, 0.2), segments=6, material=METAL))
    level.static.append(part("Canopy", "box", (0.6, 0.15, 0.12),
                            (plat[0] + r[0] * 0.3, 4.05, plat[2] + r[2] * 0.3),
                            (4.6, 0.2, cl), rot=(0, yaw, 0), material=ROOF))
    furniture(level, plat, f, r, yaw, cl)
    # station building behind the platform
    b = add(p, mul(r, 12.5))
    col = (0.78, 0.62, 0.45) if level.theme == "forest" else (0.75, 0.7, 0.64)
    level.static.append(part("StationHouse", "box", col, (b[0], 3.0, b[2]),
                            (9.0, 6.0, min(32.0, l * 0.35)), rot=(0, yaw, 0), material=BRICK))
    level.static.append(part("StationRoof", "box", (0.5, 0.18, 0.14), (b[0], 6.4, b[2]),
                            (10.0, 0.8, min(34.0, l * 0.35 + 2)), rot=(0, yaw, 0), material=ROOF))
    house_front(level, b, f, r, yaw, min(32.0, l * 0.35), col)
    # name board on the platform
    nb = add(plat, mul(f, cl / 2 + 6))
    level.static.append(obj("NameBoard", pos=(nb[0], 0, nb[2]), rot=(0, yaw + 90, 0),
                           children=[
                               part("Legs", "box", POST, (0, 1.8, 0), (2.6, 1.6, 0.12)),
                               part("Board", "box", (0.1, 0.2, 0.55), (0, 2.9, 0),
                                    (3.2, 0.8, 0.14)),
                               part("Stripe", "box", WHITE, (0, 2.9, 0), (2.8, 0.14, 0.16),
                                    emissive=True)]))
    level.occ.mark_disc(b[0], b[2], 24.0)
    level.occ.mark_line([add(p, mul(f, -l / 2)), add(p, mul(f, l / 2))], 16.0)
    # the stop point: two thirds along the platform, with a stop board beside it
    stop_s = a + l * 0.68
    level.volume("StopPoint", stop_s, (7, 5, 3), tag="StopPoint")
    level.sign_post(stop_s, -3.0, [
        part("Board", "box", (1.0, 0.85, 0.1), (0, 3.6, 0), (1.2, 1.2, 0.1), emissive=True),
        part("Mark", "box", (0.1, 0.1, 0.1), (0, 3.6, 0.06), (0.7, 0.18, 0.03))],
        "StopBoard")
    # approach speed zone up to the stop point, so a careful driver arrives gently
    level.station_stop = stop_s
    level.route.features.append({"kind": "speed", "at": stop_s - STOP_ZONE, "len": STOP_ZONE + 10.0})
