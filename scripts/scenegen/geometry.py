"""Vectors (tuples), headings, and the centripetal Catmull-Rom curve the engine's Path samples,
used to measure the route exactly.

Coordinates: +Y up, +Z the start heading, yaw turns +Z towards +X (right)."""

import math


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


def rotate_about(p, c, a):
    """Rotates p about the vertical axis through c by yaw angle a (radians, right-positive)."""
    dx, dz = p[0] - c[0], p[2] - c[2]
    # yaw rotation: +Z towards +X
    ca, sa = math.cos(a), math.sin(a)
    x = dx * ca + dz * sa
    z = -dx * sa + dz * ca
    return (c[0] + x, p[1], c[2] + z)
