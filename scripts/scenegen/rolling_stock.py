"""The trains' bodies: each kind of engine (steam, diesel, electric, express) and each kind of
wagon (coach, freight, express), built from boxes, cylinders and spheres in the car's own space
(+Z forward, +Y up, the rail tops at y = 0, the car's centre at the origin).

Every car has an underframe, wheelsets that turn as it rolls (a WheelSpin group), bogies under
the engines without rods and under every wagon, buffers or a gangway at its ends, a coupler
reaching to the car ahead, windows, and lamps that glow: white ones at the front of the engine,
a red one at the rear of the train. A moving train is drawn one mesh at a time, so every part
here is a draw call: a box that runs through the body's whole width shows on both sides at once
(doors, window bands), and small parts are left out where they are not seen.

Sections: parts and wheels, ends (buffers, couplers, lamps), engines, wagons, the wheels'
clearance."""

from scenegen.materials import BRASS, GLASS, IRON, PAINT, ROOF, RUBBER, STEEL
from scenegen.scene import obj, part

# The steam engine's smoke (a ParticleEmitter: see `switchback --describe ParticleEmitter`).
STEAM_SMOKE = {"type": "ParticleEmitter", "rate": 9.0, "life": 2.6, "startSize": 0.9,
               "endSize": 4.2, "rise": 2.6, "spread": 0.5, "wind": [0.6, 0.0, 0.3],
               "inherit": 0.35, "drag": 0.9, "color": [0.9, 0.9, 0.9], "opacity": 0.55,
               "fadeIn": 0.08, "nearFadeStart": 16.0, "nearFadeEnd": 6.0, "seed": 7,
               "maxParticles": 48}


# Every train part moves with its car and casts no blob shadow of its own, except the one big body
# part of each car (the renderer's blob is one per mesh).
DYN = dict(static=False, shadow=False)
DARK = (0.1, 0.1, 0.1)         # underframes, bogies, wheels
BLACK = (0.06, 0.06, 0.07)     # smokebox, chimney, coal
WARM_LAMP = (1.0, 0.95, 0.75)  # head lamps
RED_LAMP = (1.0, 0.12, 0.06)   # tail lamps
BUFFER_Y = 1.05                # buffer and coupler height above the rails
GAUGE = 1.74                   # a wheelset's drum, wheel face to wheel face


def shade(col, k):
    return tuple(min(1.0, c * k) for c in col)


# ------------------------------------------------------------------------------------------------
# Parts and wheels
# ------------------------------------------------------------------------------------------------


def p(name, shape, col, pos, scale, rot=None, material=None, segments=None, emissive=False,
      shadow=False):
    return part(name, shape, col, pos, scale, rot=rot, static=False, shadow=shadow,
                emissive=emissive, segments=segments, material=material)


def wheelset(z, radius, col, spokes=None):
    """One axle: a drum the width of the gauge whose ends are the two wheels, on a pivot at the
    axle that WheelSpin turns; `spokes` (a colour) adds a bar across both wheel faces, so that
    the turn shows from the side."""
    kids = [p("Wheel", "cylinder", col, (0, 0, 0), (radius * 2, GAUGE, radius * 2),
              rot=(0, 0, 90), material=STEEL, segments=12)]
    if spokes is not None:
        kids.append(p("Spokes", "box", spokes, (0, 0, 0), (GAUGE + 0.04, radius * 1.7, 0.16),
                      material=STEEL))
    return obj("Wheelset", pos=(0, radius - 0.05, z), children=kids)


def running_gear(zs, radius, col, spokes=None, crank=0.0, rods=()):
    """The wheelsets at `zs` (and the coupling rods `rods`, last) in one WheelSpin group."""
    spin = {"type": "WheelSpin", "radius": radius}
    if rods:
        spin["crankRadius"] = crank
        spin["rods"] = len(rods)
    kids = [wheelset(z, radius, col, spokes) for z in zs] + list(rods)
    return obj("RunningGear", comps=[spin], children=kids)


def bogie(z, radius, base, col=DARK):
    """A two-axle bogie's frame at `z`: its side frames cover the axle ends of both wheelsets,
    `base` metres apart."""
    return p("Bogie", "box", col, (0, radius, z), (2.06, 0.34, base + radius * 2 + 0.3),
             material=IRON)


def bogies(zs, radius, base, col=DARK):
    """Two-axle bogies centred at `zs`, and their turning wheelsets."""
    axles = [z + d for z in zs for d in (base / 2, -base / 2)]
    return [bogie(z, radius, base, col) for z in zs] + [running_gear(axles, radius, col)]


# ------------------------------------------------------------------------------------------------
# Ends: buffers, couplers, gangways, lamps
# ------------------------------------------------------------------------------------------------


def buffers(z_end, sign, length_=0.5, y=BUFFER_Y):
    """A pair of buffers standing out `length_` from the end at `z_end` (sign +1 front, -1 back)."""
    z = z_end + sign * length_ / 2
    return [p("Buffer", "cylinder", (0.2, 0.2, 0.22), (x, y, z), (0.38, length_, 0.38),
              rot=(90, 0, 0), material=STEEL, segments=8) for x in (-0.85, 0.85)]


def coupler(z_end, reach, y=BUFFER_Y):
    """The coupling hook from the end at `z_end`, `reach` metres on (negative: backwards)."""
    return p("Coupler", "box", (0.16, 0.16, 0.17), (0, y - 0.05, z_end + reach / 2),
             (0.2, 0.18, abs(reach)), material=STEEL)


def coupling(z_end, reach, y=BUFFER_Y):
    """The buffers and the coupler between two cars, from the front end at `z_end` to the car
    ahead, as one block: from the side that is all one sees of them."""
    return p("Coupling", "box", (0.17, 0.17, 0.18), (0, y, z_end + reach / 2), (2.0, 0.36, reach),
             material=STEEL)


def gangway(z_end, reach, top):
    """The bellows between two coaches, from the front end at `z_end` to the car ahead."""
    return p("Gangway", "box", (0.12, 0.12, 0.13), (0, (1.3 + top) / 2, z_end + reach / 2),
             (2.1, top - 1.3, reach), material=RUBBER)


def lamp(x, y, z, col=WARM_LAMP, size=0.32):
    return p("Lamp" if col == WARM_LAMP else "TailLamp", "sphere", col, (x, y, z),
             (size, size, size * 0.7), emissive=True, segments=8)


# ------------------------------------------------------------------------------------------------
# Engines
# ------------------------------------------------------------------------------------------------


def steam_engine(b, tr, rf, gap):
    """A six-coupled tank engine: footplate over the wheels, side tanks, boiler with smokebox,
    chimney and a brass dome, the cab with windows all round, the coal bunker behind it, red
    buffer beams, coupling rods on the cranks and the smoke above the chimney."""
    fy = 1.62  # the footplate's top; every wheel stays below its underside (1.5)
    out = [p("Footplate", "box", b, (0, 1.56, 0), (2.9, 0.12, 13.8), material=PAINT),
           p("Frames", "box", DARK, (0, 1.1, 0.2), (1.1, 0.8, 12.6), material=IRON)]
    for z in (6.8, -6.8):
        out.append(p("BufferBeam", "box", tr, (0, 1.22, z), (2.9, 0.56, 0.2), material=PAINT))
    out += buffers(6.9, 1, 0.5, 1.2)
    out.append(p("Coupler", "box", (0.16, 0.16, 0.17), (0, 1.15, 7.1), (0.2, 0.22, 0.4),
                 material=STEEL))
    out.append(p("Cylinders", "box", b, (0, 1.05, 4.95), (2.5, 0.55, 1.3), material=PAINT))
    out.append(p("Boiler", "cylinder", b, (0, 2.7, 1.65), (2.1, 7.1, 2.1), rot=(90, 0, 0),
                 material=PAINT, segments=16, shadow=True))
    out.append(p("SmokeBox", "cylinder", BLACK, (0, 2.7, 5.8), (2.2, 1.2, 2.2), rot=(90, 0, 0),
                 material=IRON, segments=16))
    out.append(p("SmokeBoxDoor", "cylinder", (0.16, 0.16, 0.17), (0, 2.65, 6.42),
                 (1.6, 0.06, 1.6), rot=(90, 0, 0), material=STEEL, segments=14))
    out.append(p("Chimney", "cylinder", BLACK, (0, 4.25, 5.8), (0.62, 1.3, 0.62),
                 material=IRON, segments=10))
    # The smoke from the chimney's top: soft puffs left in the air behind the running engine,
    # swelling and thinning as they rise, faded out before they reach the chase camera.
    out.append(obj("Smoke", pos=(0, 4.95, 5.8), comps=[dict(STEAM_SMOKE)]))
    out.append(p("Dome", "sphere", (0.85, 0.65, 0.25), (0, 3.75, 1.4), (0.95, 0.85, 1.1),
                 material=BRASS, segments=10))
    out.append(p("SideTanks", "box", b, (0, fy + 0.7, 0.55), (2.9, 1.4, 4.9), material=PAINT))
    out.append(p("Cab", "box", b, (0, fy + 1.365, -3.55), (2.9, 2.73, 3.3), material=PAINT))
    out.append(p("CabRoof", "box", rf, (0, 4.43, -3.55), (3.1, 0.16, 3.8), material=ROOF))
    out.append(p("CabGlass", "box", (0.26, 0.34, 0.42), (0, 3.7, -3.55), (2.96, 0.8, 3.36),
                 material=GLASS))
    out.append(p("Bunker", "box", shade(b, 0.85), (0, fy + 0.75, -6.0), (2.7, 1.5, 1.6),
                 material=PAINT))
    out += [lamp(0, 3.95, 6.3, size=0.42), lamp(0.75, 1.85, -6.95, RED_LAMP)]
    # Three driving wheels, 1.4 m across, coupled by a rod on each side on 0.28 m cranks.
    rods = [p("CouplingRod", "box", (0.55, 0.56, 0.6), (x, 0.65, 0.2), (0.08, 0.14, 5.9),
              material=STEEL) for x in (-0.96, 0.96)]
    out.append(running_gear((3.0, 0.2, -2.6), 0.7, DARK, spokes=tr, crank=0.28, rods=rods))
    return out


def diesel_engine(b, tr, rf, gap):
    """A hood unit: a long hood ahead of the cab, a walkway stripe, the fuel tank between two
    bogies, an exhaust stack and windows all round the cab."""
    out = [p("Frame", "box", (0.15, 0.15, 0.16), (0, 1.35, 0), (2.9, 0.35, 13.6), material=IRON),
           p("FuelTank", "box", (0.2, 0.2, 0.22), (0, 0.85, 0), (2.2, 0.7, 3.6), material=IRON),
           p("Hood", "box", b, (0, 2.58, 2.2), (2.4, 2.1, 8.6), material=PAINT, shadow=True),
           p("Cab", "box", b, (0, 2.98, -4.1), (2.9, 2.9, 3.6), material=PAINT),
           p("CabRoof", "box", rf, (0, 4.5, -4.1), (3.0, 0.2, 3.8), material=ROOF),
           p("CabGlass", "box", (0.26, 0.34, 0.42), (0, 3.85, -4.1), (2.96, 0.9, 3.66),
             material=GLASS),
           p("Stripe", "box", tr, (0, 1.75, 0), (2.95, 0.35, 13.2), material=PAINT),
           p("Exhaust", "cylinder", DARK, (0, 3.75, 4.0), (0.4, 0.5, 0.4), material=IRON,
             segments=8)]
    out += buffers(6.8, 1)
    out.append(p("Coupler", "box", (0.16, 0.16, 0.17), (0, 1.0, 7.0), (0.2, 0.22, 0.5),
                 material=STEEL))
    out += [lamp(-0.6, 3.2, 6.52), lamp(0.6, 3.2, 6.52), lamp(0.8, 2.1, -5.92, RED_LAMP)]
    out += bogies((4.3, -4.3), 0.5, 2.2)
    return out


def electric_engine(b, tr, rf, gap):
    """A box-cab electric: a cab at each end with its windscreen and side windows, a cream band,
    a pantograph on the roof and two bogies."""
    L = 13.4
    out = [p("Frame", "box", DARK, (0, 1.15, 0), (2.8, 0.4, 13.6), material=IRON),
           p("Body", "box", b, (0, 2.8, 0), (3.0, 2.9, L), material=PAINT, shadow=True),
           p("Band", "box", tr, (0, 2.05, 0), (3.05, 0.5, L - 0.2), material=PAINT),
           p("FrontGlass", "box", (0.1, 0.13, 0.17), (0, 3.4, L / 2 - 0.77), (3.06, 0.9, 1.6),
             material=GLASS),
           p("RearGlass", "box", (0.1, 0.13, 0.17), (0, 3.4, -L / 2 + 0.77), (3.06, 0.9, 1.6),
             material=GLASS),
           p("Roof", "box", rf, (0, 4.33, 0), (2.6, 0.2, L - 1.2), material=ROOF),
           p("PantoArm", "box", (0.25, 0.25, 0.27), (0, 5.0, 2.0), (0.12, 1.4, 0.12),
             rot=(30, 0, 0), material=STEEL),
           p("PantoHead", "box", (0.25, 0.25, 0.27), (0, 5.62, 2.4), (1.8, 0.1, 0.2),
             material=STEEL)]
    out += buffers(6.8, 1, 0.5, 1.15)
    out.append(p("Coupler", "box", (0.16, 0.16, 0.17), (0, 1.1, 7.0), (0.2, 0.22, 0.5),
                 material=STEEL))
    out += [lamp(-0.85, 1.85, L / 2 + 0.02), lamp(0.85, 1.85, L / 2 + 0.02),
            lamp(0.85, 1.85, -L / 2 - 0.02, RED_LAMP)]
    out += bogies((4.2, -4.2), 0.5, 2.0)
    return out


def express_engine(b, tr, rf, gap):
    """A high-speed power car: the long nose with its dark windscreen, a skirt over two bogies,
    the stripe, and the gangway to the first coach."""
    out = [p("Body", "box", b, (0, 2.45, -1.0), (3.0, 3.0, 11.6), material=PAINT, shadow=True),
           p("Nose", "sphere", b, (0, 2.05, 4.6), (3.0, 2.2, 5.6), material=PAINT, segments=16),
           p("Windscreen", "sphere", (0.08, 0.1, 0.15), (0, 3.1, 3.6), (2.2, 1.1, 2.4),
             material=GLASS, segments=12),
           p("Stripe", "box", tr, (0, 1.9, -1.0), (3.05, 0.45, 11.6), material=PAINT),
           p("Roof", "box", rf, (0, 4.0, -2.0), (2.2, 0.2, 8.0), material=ROOF),
           p("Skirt", "box", (0.2, 0.21, 0.23), (0, 1.05, -1.0), (2.9, 0.4, 11.4),
             material=IRON),
           gangway(-6.8, gap, 4.0)]
    out += [lamp(-0.9, 1.8, 7.1, size=0.35), lamp(0.9, 1.8, 7.1, size=0.35)]
    out += bogies((2.6, -4.6), 0.45, 2.0)
    return out


ENGINES = {"steam": steam_engine, "diesel": diesel_engine, "electric": electric_engine,
           "express": express_engine}


def engine_parts(t, gap):
    c = t["colours"]
    return ENGINES[t["engine"]](c["body"], c["trim"], c["roof"], gap)


# ------------------------------------------------------------------------------------------------
# Wagons
# ------------------------------------------------------------------------------------------------


def wagon_parts(t, L, gap, last=False):
    """A wagon `L` long whose front end couples to the car `gap` ahead; the last one carries the
    train's red tail lamp (and its rear buffers)."""
    c = t["colours"]
    b, rf, lining = c["coach"], c["roof"], c.get("lining", c["trim"])
    style = t["coaches"]["style"]
    out = [p("Frame", "box", DARK, (0, 1.05, 0), (2.6, 0.4, L), material=IRON)]
    front, rear = L / 2, -L / 2
    if style == "freight":
        out += [p("Boxcar", "box", b, (0, 2.6, 0), (2.9, 2.8, L - 0.4), material=PAINT,
                  shadow=True),
                p("Door", "box", shade(b, 0.7), (0, 2.5, 0), (2.96, 2.3, 2.6), material=PAINT),
                p("Roof", "box", rf, (0, 4.05, 0), (3.0, 0.15, L - 0.2), material=ROOF)]
    else:
        h = 3.1 if style == "coach" else 3.0
        top = 1.2 + h
        out += [p("Body", "box", b, (0, 1.2 + h / 2, 0), (3.0, h, L - 0.4), material=PAINT,
                  shadow=True),
                p("Windows", "box", (0.14, 0.17, 0.22), (0, 2.95, 0), (3.04, 0.85, L - 3.2),
                  material=GLASS),
                p("Roof", "cylinder", rf, (0, top, 0), (2.96, L - 0.5, 0.7), rot=(90, 0, 0),
                  material=ROOF, segments=12)]
        out.append(p("Stripe", "box", lining, (0, 1.9, 0), (3.05, 0.3, L - 0.4), material=PAINT))
        # A door at each end, through the body's width: seen on both sides.
        out += [p("Doors", "box", shade(b, 0.72), (0, 2.45, z), (3.06, 2.3, 0.8),
                  material=PAINT) for z in (front - 1.0, rear + 1.0)]
    if style == "express":
        out.append(gangway(front - 0.2, gap + 0.2, 1.2 + 3.0))
    else:
        out.append(coupling(front, gap))
    if last:
        # The train's rear: buffers and the hook, the end door and the red tail lamp.
        out += buffers(rear, -1, 0.5)
        out += [coupler(rear, -0.4),
                p("EndDoor", "box", shade(b, 0.6), (0, 2.45, rear - 0.02), (0.9, 2.2, 0.06),
                  material=PAINT),
                lamp(0.8, 1.6, rear - 0.05, RED_LAMP)]
    radius = 0.45
    out += bogies((front - 2.4, rear + 2.4), radius, 1.8)
    return out


# ------------------------------------------------------------------------------------------------
# The wheels' clearance
# ------------------------------------------------------------------------------------------------


def wheel_tops(parts):
    """(z, radius, top) of every wheelset among a car's parts."""
    out = []
    for o in parts:
        for w in o.get("children", []) if o.get("name") == "RunningGear" else []:
            if w.get("name") != "Wheelset":
                continue
            x, y, z = w["transform"]["position"]
            r = w["children"][0]["transform"]["scale"][0] / 2
            out.append((z, r, y + r))
    return out


def check_clearance(name, parts):
    """Raises when a wheel pokes through a part above it that is seen from the side: a box wider
    than the gauge, over the wheel, whose underside is above the axle but below the tread's top
    (a footplate, an underframe, a skirt)."""
    for z, r, top in wheel_tops(parts):
        axle = top - r
        for o in parts:
            c = (o.get("components") or [{}])[0]
            t = o.get("transform", {})
            if c.get("mesh") != "box" or "rotation" in t or "scale" not in t:
                continue
            (px, py, pz), (sx, sy, sz) = t["position"], t["scale"]
            if sx / 2 <= GAUGE / 2 or abs(pz - z) > sz / 2 + r:
                continue
            bottom = py - sy / 2
            if axle < bottom < top - 1e-3:
                raise ValueError("%s: the wheel at z %.2f (top %.2f) pokes through %s "
                                 "(underside %.2f)" % (name, z, top, o["name"], bottom))
