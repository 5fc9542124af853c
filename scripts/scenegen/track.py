"""The line and what stands beside it: the path the trains follow and its drawn track, the
junctions with their wrong branches, signs and accident cameras, and the speed zones."""

import math

from scenegen.geometry import Track, add, heading_vec, look_rotation, mul, right_of, rotate_about, yaw_of
from scenegen.palette import RED, WHITE
from scenegen.route import RAIL_Y, VISIBLE_RUNOUT
from scenegen.rules import SPEED_LIMIT_KMH  # the speed zones' limit, from the rules table
from scenegen.scene import call, mesh, obj, part, r3, ref, trigger
from scenegen.trains import FOREST_START, MIN_LEAD, TRAINS, city_start


def lay_line(level):
    r = level.route
    driven = r.end + VISIBLE_RUNOUT
    # Train 0's start lands on route distance 0; every train's start must lie on the opening
    # straight (checked by the level).
    if level.theme == "city":
        starts = [city_start(level.number, i) for i in range(len(TRAINS))]
    else:
        starts = [FOREST_START] * len(TRAINS)
    f = starts[0]
    lead = f * driven / (1.0 - f)
    extra = 0.0
    if lead < MIN_LEAD:
        lead = MIN_LEAD
        extra = lead / f - lead - driven
    # Measure with the real curve and correct the lead (or the invisible run-out beyond the
    # drawn track) until the start fraction lands on route distance 0.
    for _ in range(8):
        pts = r.control_points(lead, extra)
        tr = Track(pts)
        err = f * tr.length - lead
        if abs(err) < 0.01:
            break
        if extra > 0:
            extra += err / f
        else:
            lead += err / (1.0 - f)
    level.lead, level.extra, level.track = lead, extra, tr
    level.latest_start = max(x * tr.length - lead for x in starts)
    vis_pts = list(pts)
    if extra > 0:
        # the drawn track stops at the visible run-out
        cut = len(pts) - max(1, int(math.ceil(extra / 400.0)))
        vis_pts = pts[:cut]
    level.vis_pts = vis_pts
    level.vis_track = Track(vis_pts, 1.0)


def track_objects(level):
    line = obj("Line", oid="line", comps=[{
        "type": "Path", "points": [r3(p) for p in level.track.points], "mode": "catmullRom",
        "sampleSpacing": 1.0}])
    level.line_obj = line
    vis = obj("Track", oid="trackPath", comps=[
        {"type": "Path", "points": [r3(p) for p in level.vis_pts], "mode": "catmullRom",
         "sampleSpacing": 1.0},
        mesh("track", (1, 1, 1), static=True, path="trackPath")])
    level.static.append(vis)
    level.occ.mark_line(level.vis_track.points, 9.0)
    # embankments under the ramps (the bridge deck spans the middle)
    spans = [(x["at"] - 4, x["at"] + x["len"] + 4) for x in level.features("bridge")]
    for a, b, h in level.route.elev:
        s = a + 5
        while s < b - 5:
            y = level.route.height(s)
            if y > 0.6 and not any(lo <= s <= hi for lo, hi in spans):
                p, f = level.at(s)
                level.static.append(part("Embankment", "box", (0.45, 0.38, 0.28),
                                        (p[0], (y + 0.1) / 2, p[2]),
                                        (6.5 + y * 0.6, y + 0.1, 10.5),
                                        rot=(0, yaw_of(f), 0)))
            s += 10.0


# The junction's arrow signs stand well out on the left of the line, on a tall mast. The chase
# camera rides to the right of the line and some 12 m above it, looking down at the train: a
# board beside the track passed just under it and swept down across the driving controls (the
# picture's lower third) as the train went by. A board out here, and higher, leaves the picture
# by its left edge before it comes down to the controls, and never within some 15 m of the
# camera; the mast also shows the board over the parked cars and the street's lamps.
JUNCTION_SIGN_LATERAL = -10.0
JUNCTION_SIGN_HEIGHT = 6.2  # the board's centre above the ground


def arrow_sign(level, s, side):
    # Blue board with a yellow arrow pointing to the button to hold. The board faces the
    # train (local -Z towards it after the yaw flip), so the train's right is local -X.
    d = -1.0 if side == "right" else 1.0
    y = JUNCTION_SIGN_HEIGHT
    parts = [part("Board", "box", (0.1, 0.25, 0.7), (0, y, 0), (2.4, 1.4, 0.12)),
             part("Shaft", "box", (1.0, 0.85, 0.1), (-0.2 * d, y, 0.08),
                  (1.2, 0.32, 0.05), emissive=True),
             part("Head", "cone", (1.0, 0.85, 0.1), (0.75 * d, y, 0.08),
                  (0.8, 0.6, 0.05), rot=(0, 0, -90 * d), emissive=True, segments=4)]
    for at in (s, s + 80):  # the sign, and a repeater closer to the switch
        level.sign_post(at, JUNCTION_SIGN_LATERAL, [p for p in parts], "JunctionSign",
                        post=y - 0.4)
        q, _ = level.frame(at, JUNCTION_SIGN_LATERAL)
        level.occ.mark_disc(q[0], q[2], 2.0)


# Seven-segment digits: segment -> (centre u, centre v, horizontal), in units of the digit's
# width (u, the reader's right) and height (v, up), from its centre.
SEGMENTS = {"a": (0, 0.5, True), "b": (0.5, 0.25, False), "c": (0.5, -0.25, False),
            "d": (0, -0.5, True), "e": (-0.5, -0.25, False), "f": (-0.5, 0.25, False),
            "g": (0, 0, True)}
DIGIT_SEGMENTS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg",
                  "abcdfg"]


def limit_digits(number, centre_y=3.6, width=0.3, height=0.56, stroke=0.07):
    """Black bars spelling `number` on a sign face read from the sign's +Z side (where the
    reader's right is the sign's -X)."""
    text = str(number)
    k = (0.08, 0.08, 0.08)
    pitch = width + 0.08
    out = []
    for i, ch in enumerate(text):
        du = (i - (len(text) - 1) / 2) * pitch
        for seg in DIGIT_SEGMENTS[int(ch)]:
            u, v, horizontal = SEGMENTS[seg]
            x = -(du + u * (width - stroke))
            y = centre_y + v * (height - stroke)
            size = (width, stroke, 0.03) if horizontal else (stroke, height / 2, 0.03)
            out.append(part("Digit", "box", k, (x, y, 0.1), size))
    return out


def speed_sign(level, s, end=False):
    parts = [part("Ring", "cylinder", RED, (0, 3.6, 0), (1.5, 0.08, 1.5), rot=(90, 0, 0),
                  segments=20),
             part("Face", "cylinder", WHITE, (0, 3.6, 0.05), (1.15, 0.08, 1.15),
                  rot=(90, 0, 0), segments=20)]
    if end:
        parts = [part("Face", "cylinder", WHITE, (0, 3.6, 0), (1.3, 0.08, 1.3),
                      rot=(90, 0, 0), segments=20),
                 part("Bar", "box", (0.15, 0.15, 0.15), (0, 3.6, 0.1), (1.2, 0.12, 0.04),
                      rot=(0, 0, 45))]
    else:
        parts += limit_digits(SPEED_LIMIT_KMH)
    level.sign_post(s, 3.9, parts, "SpeedEndSign" if end else "SpeedSign")


# How far before a speed zone its sign and heads-up stand: braking from full speed (30 m/s) to
# the limit (10 m/s) takes ~4.4 s and ~91 m with the brake held, plus ~1.5 s (45 m) for the driver
# to react to the warning.
SPEED_WARNING_AHEAD = 140.0


def speed_zone(level, ft):
    a, l = ft["at"], ft["len"]
    speed_sign(level, a - SPEED_WARNING_AHEAD)
    speed_sign(level, a + l + 5.0, end=True)
    # heads-up at the sign: the warning flashes for two seconds
    level.volume("SpeedAhead", a - SPEED_WARNING_AHEAD, (6, 5, 2), comps=[
        {"type": "ReduceSpeedIndicator", "reduceSpeedText": ref("reduceSpeedText")}])
    n = max(1, int(math.ceil(l / 30.0)))
    for i in range(n):
        s = a + l * (i + 0.5) / n
        level.volume("SpeedZone", s, (7, 5, l / n + 0.5), tag="ReduceSpeed")


def junction(level, ft, index):
    s, side, how = ft["at"], ft["side"], ft["how"]
    sgn = 1.0 if side == "right" else -1.0
    p, f = level.at(s)
    # the wrong branch: straight on, then bending away from the route
    bpts = []
    yaw = yaw_of(f)
    q = p
    for i in range(4):
        bpts.append(q)
        q = add(q, mul(heading_vec(yaw), 15.0))
    radius = 300.0
    centre_side = -sgn
    c = add(q, mul(right_of(heading_vec(yaw)), radius * centre_side))
    turn = -sgn * 14.0
    for i in range(1, 8):
        bpts.append(rotate_about(q, c, math.radians(turn * i / 7)))
    bpath = [(x[0], RAIL_Y, x[2]) for x in bpts]
    btrack = Track(bpath, 1.0)
    bid = level.uid("branch")
    level.static.append(obj("WrongBranch", oid=bid, comps=[
        {"type": "Path", "points": [r3(x) for x in bpath], "mode": "catmullRom"},
        mesh("track", (1, 1, 1), path=bid)]))
    level.occ.mark_line(bpath, 9.0)
    endd = btrack.length
    ep = btrack.pos(endd - 2.0)
    ef = btrack.fwd(endd - 2.0)
    # buffer stop and the wreck point in front of it
    level.static.append(obj("BufferStop", pos=(ep[0], 0, ep[2]), rot=(0, yaw_of(ef), 0),
                           children=[
                               part("Beam", "box", RED, (0, 1.2, 0), (3.0, 0.6, 0.5)),
                               part("StripeL", "box", WHITE, (-0.6, 1.2, -0.26),
                                    (0.4, 0.62, 0.02)),
                               part("StripeR", "box", WHITE, (0.6, 1.2, -0.26),
                                    (0.4, 0.62, 0.02)),
                               part("Block", "box", (0.3, 0.3, 0.32), (0, 0.5, 0.8),
                                    (3.2, 1.0, 1.6)),
                               part("Lamp", "sphere", RED, (0, 1.9, 0), (0.3, 0.3, 0.3),
                                    emissive=True, segments=8)]))
    wp = btrack.pos(endd - 8.0)
    wreck = obj("WreckPoint", pos=wp, rot=(0, yaw_of(btrack.fwd(endd - 8.0)), 0),
                tag="Destroyed", comps=[trigger((6, 5, 6), (0, 2.2, 0))])
    level.triggers.append(wreck)
    # points motor box and a lever at the switch
    lp = add(p, mul(right_of(f), -sgn * 3.4))
    level.static.append(part("PointMotor", "box", (0.2, 0.22, 0.25), (lp[0], 0.4, lp[2]),
                            (0.8, 0.6, 1.4), rot=(0, yaw, 0)))
    arrow_sign(level, s - 220.0, side)
    # accident camera: ahead of the switch, above the wrong branch, looking back at it from
    # within the line's own clear strip (the streets and buildings stand further out), with its
    # line of sight kept clear of scenery; the game turns it to follow the train
    cam_pos = add(add(p, mul(f, 48.0)), mul(right_of(f), -sgn * 10.0))
    cam_pos = (cam_pos[0], 15.0, cam_pos[2])
    look = add(p, mul(f, -4.0))
    level.occ.mark_line([(cam_pos[0], 0.0, cam_pos[2]), look], 4.0)
    cid = level.uid("accidentCam")
    level.dynamic.append(obj("AccidentCamera", oid=cid, pos=cam_pos,
                            rot=look_rotation(cam_pos, look)))
    # the trigger at the switch
    if how == "walk":
        gid = level.uid("walkPoints")
        kids = []
        dists = [0.0, 20.0, 40.0, 60.0, 80.0, 100.0, endd - 8.0]
        for i, d in enumerate(dists):
            wq = btrack.pos(min(d, endd - 8.0))
            kids.append(obj("WalkPoint%d" % i, pos=wq, comps=[trigger((1, 1, 1))]))
        level.dynamic.append(obj("WalkPoints", oid=gid, children=kids))
        level.points.append(ref(gid))
        op = "StartMovTrainLeft" if side == "left" else "StartMovTrainRight"
        event = call("gm", "GameManager", op, ref(gid))
    else:
        if how == "again":
            op = "RightStopsAgain"
        else:
            op = "LeftStops" if side == "left" else "RightStops"
        event = call("gm", "GameManager", op)
    level.volume("Junction", s + 2.0, (6, 5, 2), comps=[
        {"type": "ChangePath"},
        {"type": "ItemEvent", "InteractEvent": [event]}])
    if side == "left":
        level.lines["requiredLeftTurn"] = True
        level.lines["leftAccidentCameraPoint"] = ref(cid)
    else:
        level.lines["requiredRightTurn"] = True
        if how == "again":
            level.lines["rightAccidentCameraPoint2"] = ref(cid)
        else:
            level.lines["rightAccidentCameraPoint"] = ref(cid)
    if how != "walk":
        level.lines["isAccidenPoint"] = True
