#!/usr/bin/env python3
"""Draws the web app's home-screen icons (web/icon-192.png, web/icon-512.png): two rails running
to the horizon under an evening sky, a junction's switch light, in the game's colours. Plain
Python (zlib), so anyone can redraw them: scripts/make-web-icons.py"""

import math
import struct
import zlib
from pathlib import Path

SKY_TOP = (16, 21, 31)
SKY_LOW = (58, 74, 110)
GROUND = (34, 44, 38)
RAIL = (214, 220, 228)
SLEEPER = (92, 70, 52)
LAMP = (242, 194, 48)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def pixel(u, v):
    """The colour at (u, v), both 0..1 from the top left."""
    horizon = 0.46
    if v < horizon:
        colour = mix(SKY_TOP, SKY_LOW, v / horizon)
    else:
        colour = GROUND
        depth = (v - horizon) / (1 - horizon)  # 0 at the horizon, 1 at the bottom
        half_gauge = 0.03 + 0.30 * depth
        for side in (-1, 1):
            rail = 0.5 + side * half_gauge
            if abs(u - rail) < 0.006 + 0.02 * depth:
                colour = RAIL
        # Sleepers at even steps of distance, closer together towards the horizon.
        distance = 1 / max(depth, 0.02)
        if abs(u - 0.5) < half_gauge * 1.25 and (distance * 2.2) % 1 < 0.35 * depth + 0.05:
            if colour != RAIL:
                colour = SLEEPER
    # The switch light: a round lamp with a soft glow, high on the left.
    d = math.hypot(u - 0.27, v - 0.30)
    if d < 0.075:
        colour = LAMP
    elif d < 0.16:
        colour = mix(colour, LAMP, (0.16 - d) / 0.085 * 0.45)
    return colour


def png(size):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel((x + 0.5) / size, (y + 0.5) / size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    web = Path(__file__).resolve().parent.parent / "web"
    for size in (192, 512):
        (web / f"icon-{size}.png").write_bytes(png(size))
