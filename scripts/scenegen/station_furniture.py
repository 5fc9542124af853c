"""What stands on a level's platform besides its canopy: benches under the canopy, lamps along the
edge, a valance along the canopy's front, and the station house's windows and door. Static
scenery; `plat` is the platform's centre, `f` the line's direction, `r` its right (towards the
platform), `cl` the canopy's length."""

from scenegen.geometry import add, mul
from scenegen.materials import GLASS, METAL, WOOD
from scenegen.palette import POST
from scenegen.scene import part

BENCH = (0.45, 0.3, 0.18)
LAMP_GLOW = (1.0, 0.93, 0.7)


def furniture(level, plat, f, r, yaw, cl):
    out = level.static
    for k in range(4):
        q = add(add(plat, mul(f, -cl * 0.375 + cl * k / 4)), mul(r, 1.0))
        back = add(q, mul(r, 0.32))
        out.append(part("BenchSeat", "box", BENCH, (q[0], 1.5, q[2]), (0.55, 0.08, 1.9),
                        rot=(0, yaw, 0), material=WOOD))
        out.append(part("BenchBack", "box", BENCH, (back[0], 1.85, back[2]), (0.08, 0.6, 1.9),
                        rot=(0, yaw, 0), material=WOOD))
    for k in range(5):
        q = add(add(plat, mul(f, -cl * 0.6 + cl * 1.2 * k / 4)), mul(r, -1.3))
        out.append(part("PlatformLamp", "cylinder", POST, (q[0], 3.0, q[2]), (0.14, 4.0, 0.14),
                        segments=6, material=METAL))
        out.append(part("PlatformLampHead", "sphere", LAMP_GLOW, (q[0], 5.05, q[2]),
                        (0.45, 0.4, 0.45), emissive=True, segments=8))
    edge = add(plat, mul(r, -1.95))
    out.append(part("CanopyValance", "box", (0.88, 0.84, 0.76), (edge[0], 3.8, edge[2]),
                    (0.1, 0.5, cl), rot=(0, yaw, 0), material=WOOD))


def house_front(level, b, f, r, yaw, length_, col):
    """Windows and a door on the station house's side towards the platform; `b` its centre."""
    face = add(b, mul(r, -4.52))
    level.static.append(part("HouseWindows", "box", (0.2, 0.26, 0.32), (face[0], 3.3, face[2]),
                             (0.06, 1.4, length_ * 0.8), rot=(0, yaw, 0), material=GLASS))
    level.static.append(part("HouseDoor", "box", (0.3, 0.2, 0.12), (face[0], 1.3, face[2]),
                             (0.08, 2.6, 2.2), rot=(0, yaw, 0), material=WOOD))
