"""Road cars: a body, a glass cabin and wheels; a traffic car also has its white head lamps and
red tail lamps lit (a parked car's are off). A traffic car moves, each part its own draw call;
a parked car is static scenery whose file bytes count, so each of its axles is one drum the
car's width whose ends are the wheels."""

import math

from scenegen.materials import GLASS, GLOSS, RUBBER
from scenegen.scene import obj, part, trigger

TYRE = (0.08, 0.08, 0.08)
HEAD = (1.0, 0.95, 0.7)
TAIL = (0.95, 0.1, 0.06)
CABIN = (0.2, 0.25, 0.3)


def parked_car(pos, heading, col):
    """A parked car as scenery parts in the level's own space, so that the scenery's fold merges
    every parked car of a level into its one StaticMeshes instead of a group each."""
    a = math.radians(heading)
    ca, sa = math.cos(a), math.sin(a)

    def at(x, y, z):
        return (pos[0] + x * ca + z * sa, pos[1] + y, pos[2] - x * sa + z * ca)

    parts = [part("Body", "box", col, at(0, 0.75, 0), (1.8, 0.8, 4.2), rot=(0, heading, 0),
                  shadow=False, material=GLOSS),
             part("Cabin", "box", CABIN, at(0, 1.45, -0.2), (1.6, 0.65, 2.2), rot=(0, heading, 0),
                  shadow=False, material=GLASS)]
    for wz in (-1.3, 1.3):
        parts.append(part("Axle", "cylinder", TYRE, at(0, 0.35, wz), (0.7, 1.84, 0.7),
                          rot=(0, heading, 90), segments=10, material=RUBBER))
    return parts


def car(cid, pos, heading, col, speed, move, off):
    """A traffic car: it moves, each part its own draw call."""
    kids = [part("Body", "box", col, (0, 0.75, 0), (1.8, 0.8, 4.2), static=False, shadow=True,
                 material=GLOSS),
            part("Cabin", "box", CABIN, (0, 1.45, -0.2), (1.6, 0.65, 2.2), static=False,
                 shadow=False, material=GLASS),
            part("Lights", "box", HEAD, (0, 0.85, 2.11), (1.5, 0.16, 0.04), static=False,
                 emissive=True, shadow=False),
            part("TailLights", "box", TAIL, (0, 0.9, -2.11), (1.5, 0.14, 0.04), static=False,
                 emissive=True, shadow=False)]
    for wx in (-0.85, 0.85):
        for wz in (-1.3, 1.3):
            kids.append(part("Wheel", "cylinder", TYRE, (wx, 0.35, wz), (0.7, 0.25, 0.7),
                             rot=(0, 0, 90), static=False, shadow=False, segments=10,
                             material=RUBBER))
    return obj("TrafficCar", oid=cid, tag="TrafficCar", pos=pos, rot=(0, heading, 0),
               comps=[trigger((2.0, 1.8, 4.4), (0, 1.0, 0)),
                      {"type": "TrafficCar", "enabled": False, "speed": speed,
                       "moveTime": move, "offTime": round(off, 2)}],
               children=kids)
