"""A level source's route read into track geometry and feature positions.

The route is read from the train's starting point: geometry words ("straight", "curve",
"junction", "crossing", "bridge", "station") lay track, marker words ("speed", "cutting") cover
the track that follows. assets/levels/README.md lists the words."""

import math

from scenegen.geometry import add, heading_vec, mul, right_of, rotate_about

RAIL_Y = 0.5          # rail tops (the path) above the ground
VISIBLE_RUNOUT = 320  # drawn track beyond the end of the route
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
            h = float(w[2]) if len(w) > 2 else BRIDGE_HEIGHT
            start = self.s
            self.straight(RAMP + l + RAMP)
            self.elev.append((start, self.s, h))
            self.features.append({"kind": "bridge", "at": start + RAMP, "len": l, "height": h})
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
