"""The shop's place: the display track is a depot road beside a covered platform, ending at a
buffer stop in front of the engine, with the engine shed's brick wall and its tall windows
behind. Every part is static (drawn in the renderer's batches).

track_side() is in the display track's own space (the track along +Z from z0 to z1, the rails at
x = +-0.75, the engine standing near z0 facing -Z); shed_wall() is in the scene's space."""

from scenegen.materials import BRICK, CONCRETE, GLASS, METAL, ROOF, STEEL, WOOD
from scenegen.scene import part

PLATFORM = (0.6, 0.58, 0.55)
EDGE = (0.95, 0.82, 0.15)
CANOPY = (0.55, 0.14, 0.12)
IRONWORK = (0.2, 0.26, 0.24)
LAMP_GLOW = (1.0, 0.93, 0.7)
BRICK_RED = (0.5, 0.27, 0.2)
BENCH = (0.45, 0.3, 0.18)


def s(name, shape, col, pos, scale, material=None, segments=None, emissive=False, rot=None):
    return part(name, shape, col, pos, scale, rot=rot, static=True, emissive=emissive,
                segments=segments, material=material)


def track_side(z0, z1):
    """The platform on the track's far side (x < 0) with its canopy, lamps, benches and a name
    board, and the buffer stop at the near end."""
    length_ = z1 - z0
    mid = (z0 + z1) / 2
    out = [s("Platform", "box", PLATFORM, (-5.2, 0.5, mid), (5.6, 1.0, length_),
             material=CONCRETE),
           s("PlatformEdge", "box", EDGE, (-2.55, 1.01, mid), (0.3, 0.02, length_))]
    # The canopy over the platform's back half, on a row of iron columns.
    c0, c1 = z0 + 4, min(z1, z0 + 64)
    for k in range(7):
        z = c0 + (c1 - c0) * k / 6
        out.append(s("CanopyColumn", "cylinder", IRONWORK, (-6.6, 3.2, z), (0.22, 4.4, 0.22),
                     material=METAL, segments=8))
    out += [s("Canopy", "box", CANOPY, (-5.4, 5.5, (c0 + c1) / 2), (6.2, 0.25, c1 - c0 + 2),
              rot=(0, 0, -6), material=ROOF),
            s("CanopyValance", "box", (0.88, 0.84, 0.76), (-2.4, 5.05, (c0 + c1) / 2),
              (0.12, 0.7, c1 - c0 + 2), material=WOOD)]
    # Lamps along the platform's edge, and benches under the canopy.
    for z in (z0 + 6, z0 + 22, z0 + 38, z0 + 54):
        out += [s("LampPost", "cylinder", IRONWORK, (-3.4, 3.0, z), (0.14, 4.0, 0.14),
                  material=METAL, segments=6),
                s("LampHead", "sphere", LAMP_GLOW, (-3.4, 5.05, z), (0.45, 0.4, 0.45),
                  emissive=True, segments=8)]
    for z in (z0 + 13, z0 + 30, z0 + 47):
        out += [s("BenchSeat", "box", BENCH, (-6.4, 1.5, z), (0.55, 0.08, 1.9), material=WOOD),
                s("BenchBack", "box", BENCH, (-6.7, 1.85, z), (0.08, 0.6, 1.9), material=WOOD),
                s("BenchLegs", "box", IRONWORK, (-6.45, 1.25, z), (0.5, 0.45, 1.6),
                  material=METAL)]
    # The name board at the platform's near end.
    out += [s("BoardLegs", "box", IRONWORK, (-6.0, 2.1, z0 + 1.5), (0.12, 2.2, 2.6),
              material=METAL),
            s("NameBoard", "box", (0.1, 0.2, 0.55), (-6.0, 3.4, z0 + 1.5), (0.14, 0.8, 3.2)),
            s("NameStripe", "box", (0.95, 0.95, 0.95), (-5.92, 3.4, z0 + 1.5),
              (0.02, 0.14, 2.8))]
    # The buffer stop just ahead of the engine: two posts and a red and white beam.
    out += [s("StopPost", "box", IRONWORK, (x, 0.7, z0 - 1.0), (0.3, 1.2, 0.3), material=METAL)
            for x in (-0.9, 0.9)]
    out += [s("StopBeam", "box", (0.85, 0.1, 0.08), (0, 1.15, z0 - 1.0), (2.9, 0.5, 0.35),
              material=STEEL),
            s("StopBand", "box", (0.95, 0.95, 0.95), (0, 1.15, z0 - 1.2), (0.8, 0.52, 0.02))]
    return out


def shed_wall(z, width, height):
    """The shed's back wall at `z` (facing -Z): brick, with a row of tall glazed windows between
    pilasters, a stone band and a roof edge along its top."""
    out = [s("BackWall", "box", BRICK_RED, (0, height / 2, z), (width, height, 1),
             material=BRICK),
           s("WallBand", "box", (0.7, 0.66, 0.58), (0, 6.0, z - 0.6), (width, 0.6, 0.3),
             material=CONCRETE)]
    for k in range(-5, 6):
        x = k * 10.0
        out.append(s("Window", "box", (0.2, 0.28, 0.34), (x + 5, 13.0, z - 0.52),
                     (5.0, 10.0, 0.08), material=GLASS))
        out.append(s("Pilaster", "box", shade(BRICK_RED, 0.8), (x, height / 2, z - 0.7),
                     (1.2, height, 0.5), material=BRICK))
    return out


def shade(col, k):
    return tuple(c * k for c in col)
