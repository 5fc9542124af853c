"""Occupancy: keeps scenery off the track, roads, rivers and branches."""

import math

from scenegen.geometry import add, length, mul, sub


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
