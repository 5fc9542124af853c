"""The level crossing: the road, barriers, road lamps, train signals, the stop line and its
volumes, the road traffic and the accident camera."""

from scenegen.cars import car
from scenegen.geometry import add, look_rotation, mul, right_of, yaw_of
from scenegen.palette import CAR_COLOURS, POST, RED, WHITE
from scenegen.road_end import road_end
from scenegen.route import RAIL_Y
from scenegen.rules import CROSSING_WAIT  # seconds from the crossing start to barriers down
from scenegen.scene import mesh, obj, part, r3, ref



def lamp(name, oid, pos, color, active):
    o = obj(name, oid=oid, pos=pos, active=active, comps=[
        mesh("sphere", color, static=False, emissive=True, shadow=False, segments=10)],
        scale=0.55)
    return o


def crossing(level, ft):
    s = ft["at"]
    p, f = level.at(s)
    r = right_of(f)
    yaw = yaw_of(f)
    if level.route.curvature_near(s, 40.0):
        level.warnings.append("crossing at %.0f is near a curve" % s)
    # the road across the track
    road_pts = []
    for x in range(-160, 161, 20):
        q = add(p, mul(r, float(x)))
        road_pts.append((q[0], 0.04, q[2]))
    rid = level.uid("crossRoad")
    level.static.append(obj("CrossingRoad", oid=rid, comps=[
        {"type": "Path", "points": [r3(x) for x in road_pts], "mode": "catmullRom"},
        mesh("road", (1, 1, 1), path=rid)]))
    level.occ.mark_line(road_pts, 7.0)
    road_end(level, road_pts[0], road_pts[1])
    road_end(level, road_pts[-1], road_pts[-2])
    # crossing deck between the rails
    level.static.append(part("CrossingDeck", "box", (0.25, 0.25, 0.27),
                            (p[0], 0.22, p[2]), (5.0, 0.44, 6.4), rot=(0, yaw, 0)))

    def local(x, z, y=0.0):
        q = add(add(p, mul(r, x)), mul(f, z))
        return (q[0], y, q[2])

    # barriers: side 1 (left of the track) and side 2 (right)
    for i, (x, z, flip) in enumerate([(-6.0, -4.2, 0.0), (6.0, 4.2, 180.0)], start=1):
        bid = "cross%d" % i
        dyn = dict(static=False, shadow=False)
        # The arm: white with red bands (each part is a draw call while the train is near).
        arm_parts = [part("Arm", "box", WHITE, (0, 0, 3.6), (0.18, 0.18, 7.0), **dyn)]
        arm_parts += [part("ArmStripe", "box", RED, (0, 0, 1.2 + 1.9 * k), (0.2, 0.2, 0.95),
                           **dyn) for k in range(3)]
        arm = obj("ArmPivot", oid=bid + "Arm", pos=(0, 1.1, 0), rot=(-80, 0, 0),
                  children=arm_parts)
        # Two red lamps on the post that flash in turn while the arm is down.
        flash_ids = [bid + "FlashA", bid + "FlashB"]
        flashers = [obj("Flash", oid=fid, active=False, pos=(fx, 1.55, -0.24), scale=0.3,
                        comps=[mesh("sphere", (1.0, 0.12, 0.05), static=False, emissive=True,
                                    shadow=False, segments=8)])
                    for fid, fx in zip(flash_ids, (-0.28, 0.28))]
        barrier = obj("Barrier%d" % i, oid=bid, pos=local(x, z), rot=(0, yaw + flip, 0),
                      comps=[{"type": "Animator", "enabled": False, "parameters": ["IsDown"],
                              "parameter": "IsDown", "target": ref(bid + "Arm"),
                              "offPosition": [0, 1.1, 0], "offRotation": [-80, 0, 0],
                              "onPosition": [0, 1.1, 0], "onRotation": [0, 0, 0],
                              "duration": 1.5, "blinkParameter": "IsDown",
                              "blinkTargets": [ref(f) for f in flash_ids], "blinkPeriod": 1.0}],
                      children=[part("Post", "box", (0.9, 0.9, 0.9), (0, 0.8, 0),
                                     (0.34, 1.6, 0.34), **dyn),
                                part("LampBoard", "box", (0.08, 0.08, 0.08), (0, 1.55, -0.2),
                                     (0.95, 0.4, 0.06), **dyn),
                                arm] + flashers)
        level.dynamic.append(barrier)
        level.lines["cross%d" % i] = ref(bid)
        # road lamps beside the barrier, facing the road traffic
        lx = x - 1.2 if i == 1 else x + 1.2
        lz = z - 1.0 if i == 1 else z + 1.0
        base = local(lx, lz)
        level.static.append(part("RoadLampPost", "cylinder", POST, (base[0], 1.5, base[2]),
                                (0.14, 3.0, 0.14), segments=6))
        level.static.append(part("RoadLampBack", "box", (0.1, 0.1, 0.1),
                                (base[0], 2.6, base[2]), (0.6, 1.5, 0.6),
                                rot=(0, yaw, 0)))
        red_id, green_id = "cross%dRed" % i, "cross%dGreen" % i
        level.dynamic.append(lamp("RoadRed%d" % i, red_id, (base[0], 3.05, base[2]),
                                      (1.0, 0.1, 0.05), True))
        level.dynamic.append(lamp("RoadGreen%d" % i, green_id,
                                      (base[0], 2.2, base[2]), (0.1, 1.0, 0.2), False))
        level.lines["cross%dRedLight" % i] = ref(red_id)
        level.lines["cross%dGreenLight" % i] = ref(green_id)
    # train signals: one at the stop line, one at the start of the approach
    approach = ft["approach"]
    for i, ds in enumerate([-16.0, -approach + 6.0], start=1):
        q, qf = level.frame(s + ds, 3.4)
        level.static.append(obj("TrainSignal%d" % i, pos=q, rot=(0, yaw_of(qf), 0),
                               children=[
                                   part("Mast", "cylinder", POST, (0, 2.5, 0),
                                        (0.2, 5.0, 0.2), segments=6),
                                   part("Head", "box", (0.08, 0.08, 0.08), (0, 5.0, -0.1),
                                        (0.7, 1.7, 0.4))]))
        back = mul(qf, -0.35)
        rq = add(q, (back[0], 5.45, back[2]))
        gq = add(q, (back[0], 4.6, back[2]))
        red_id, green_id = "train%dRed" % i, "train%dGreen" % i
        level.dynamic.append(lamp("SignalRed%d" % i, red_id, rq, (1.0, 0.1, 0.05), True))
        level.dynamic.append(lamp("SignalGreen%d" % i, green_id, gq,
                                      (0.1, 1.0, 0.2), False))
        level.lines["train%dRedLight" % i] = ref(red_id)
        level.lines["train%dGreenLight" % i] = ref(green_id)
    # cross-buck warning sign at the approach
    level.sign_post(s - approach + 14.0, 3.9, [
        part("BuckA", "box", WHITE, (0, 3.5, 0), (2.2, 0.3, 0.06), rot=(0, 0, 35)),
        part("BuckB", "box", RED, (0, 3.5, 0.05), (2.2, 0.3, 0.06), rot=(0, 0, -35))],
        "CrossingSign")
    # stop line across the track where the train waits
    sp, sf = level.frame(s - 14.0)
    level.static.append(part("StopLine", "box", WHITE, (sp[0], RAIL_Y + 0.02, sp[2]),
                            (3.0, 0.04, 0.5), rot=(0, yaw_of(sf), 0)))
    # the two volumes
    level.volume("CrossingStart", s - approach, (7, 5, 2), tag="CrossingStart", oid="crossStart")
    level.volume("CrossingStopPoint", s - 14.0, (7, 5, 2), tag="CrossingStopPoint")
    # lifts the barriers once the last wagon has cleared the road (half the longest car, half
    # the road's width and a margin beyond the centre)
    level.dynamic.append(obj("CrossingGates", pos=(p[0], 0.0, p[2]), rot=(0, yaw, 0), comps=[
        {"type": "CrossingGates", "gameManager": ref("gm", "GameManager"),
         "barriers": [ref("cross1"), ref("cross2")], "clearance": 12.0}]))
    # the bell on the first road lamp: rings while the train must wait
    level.dynamic.append(obj("CrossingBell", pos=local(-7.2, -5.2, 3.0), comps=[
        {"type": "AudioSource", "clip": "bell", "loop": True, "playOnAwake": False,
         "volume": 0.0},
        {"type": "CrossingBell", "gameManager": ref("gm", "GameManager"),
         "crossingStart": ref("crossStart"), "trainGreenLight": ref("train1Green"),
         "bell": {"ref": "crossBell", "component": "AudioSource"}}], oid="crossBell"))
    # road traffic: crosses the track and vanishes well before the barriers come down
    cars = []
    plans = [(-1, 36.0, 0.5), (1, 30.0, 1.5), (-1, 52.0, 2.5), (1, 46.0, 3.5)]
    for k in range(ft["cars"]):
        side, dist, move = plans[k % len(plans)]
        speed = 11.0 + (k % 3)
        off = (dist + 24.0) / speed
        if move + off > CROSSING_WAIT - 1.0:
            level.warnings.append("car %d still on the road at %.1f s" % (k, move + off))
        # side -1: starts on the left, drives to the right (lane nearer the approach)
        x0 = side * dist
        lane = -1.6 if side < 0 else 1.6
        pos = local(x0, lane)
        heading = yaw + (90.0 if side < 0 else -90.0)
        cid = level.uid("car")
        col = CAR_COLOURS[(k + level.number) % len(CAR_COLOURS)]
        cars.append(ref(cid))
        level.dynamic.append(car(cid, pos, heading, col, speed, move, off))
    level.lines["trafficCars"] = cars
    cam = local(26.0, -18.0, 9.0)
    level.dynamic.append(obj("CrossAccidentCamera", oid="crossCam", pos=cam,
                            rot=look_rotation(cam, local(0, -4.0, 1.5))))
    level.lines["crossAccidentCameraPoint"] = ref("crossCam")
