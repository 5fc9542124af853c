"""One level prefab. A LevelBuilder holds what a level is made of while the feature modules
(track, crossing, station, scenery) add to it; build() lays them in order and checks the rules of
assets/levels/README.md.

In the written prefab, the static scenery meshes that nothing refers to (no id, no other
component, no children) are folded into one StaticMeshes component per group instead of one
object each."""

import random

from scenegen import crossing, daylight, landmarks, scenery, station, track
from scenegen.geometry import add, mul, right_of, yaw_of
from scenegen.occupancy import Occupancy
from scenegen.palette import POST
from scenegen.route import Route
from scenegen.scene import obj, part, ref, trigger


class LevelBuilder:
    def __init__(self, name, src, number, theme):
        self.name = name
        self.src = src
        self.number = number
        self.theme = theme
        self.rng = random.Random(src.get("seed", number * 7919 + (0 if theme == "city" else 17)))
        self.route = Route(src["route"])
        self.time = daylight.time_of(src)
        # The level's own mix of scenery (densities, shares) and its namesake landmarks: see
        # assets/levels/README.md.
        self.mix = src.get("mix", {})
        self.landmark_words = src.get("landmarks", [])
        self.occ = Occupancy()
        self.static = []    # scenery objects (static)
        self.dynamic = []   # moving or switching objects
        self.triggers = []  # track volumes
        self.lines = {}     # LevelLines fields
        self.points = []    # point groups
        self.ids = set()
        self.warnings = []
        self.counter = 0

    def uid(self, base):
        self.counter += 1
        i = "%s%d" % (base, self.counter)
        self.ids.add(i)
        return i

    def at(self, s):
        """Position and flat forward at route distance s (0 = engine start, trains 0/1)."""
        d = s + self.lead
        return self.track.pos(d), self.track.flat_fwd(d)

    def frame(self, s, lateral=0.0, up=0.0, ahead=0.0):
        p, f = self.at(s)
        r = right_of(f)
        return add(add(add(p, mul(r, lateral)), mul(f, ahead)), (0.0, up, 0.0)), f

    def features(self, kind):
        return [f for f in self.route.features if f["kind"] == kind]

    def sign_post(self, s, lateral, board_parts, name, post=3.2):
        """A sign `lateral` metres right of the line at `s`: a post `post` metres tall, and the
        board's parts."""
        p, f = self.frame(s, lateral)
        yaw = yaw_of(f) + 180.0  # the board faces the oncoming train
        children = [part("Post", "cylinder", POST, (0, post / 2, 0), (0.15, post, 0.15),
                         segments=6)]
        children += board_parts
        o = obj(name, pos=p, rot=(0, yaw, 0), children=children)
        self.static.append(o)

    def volume(self, name, s, size, tag=None, comps=None, oid=None, lateral=0.0):
        p, f = self.frame(s, lateral)
        c = [trigger(size, (0, size[1] / 2 - 0.3, 0))] + (comps or [])
        o = obj(name, pos=p, rot=(0, yaw_of(f), 0), comps=c, tag=tag, oid=oid)
        self.triggers.append(o)
        return o

    def build(self):
        self.river_lines = []
        track.lay_line(self)
        track.track_objects(self)
        scenery.ground(self)
        junctions = self.features("junction")
        for i, ft in enumerate(junctions):
            track.junction(self, ft, i)
        for ft in self.features("crossing"):
            crossing.crossing(self, ft)
        for ft in self.features("bridge"):
            scenery.bridge(self, ft)
        self.station_stop = None
        for ft in self.features("station"):
            station.station(self, ft)
        for ft in self.features("speed"):
            track.speed_zone(self, ft)
        for ft in self.features("cutting"):
            scenery.cutting(self, ft)
        landmarks.build(self)
        if self.theme == "city":
            scenery.city_scenery(self)
        else:
            scenery.forest_scenery(self)
        self.check()
        lines = {"type": "LevelLines", "line": ref("line", "Path"), "points": self.points,
                 "requiredRightTurn": False, "requiredLeftTurn": False, "isAccidenPoint": False}
        lines.update(self.lines)
        for k in ("trafficCars",):
            lines.setdefault(k, [])
        title = self.src.get("title", self.name)
        root = obj(self.name, comps=[lines], children=[
            obj("Route", children=[self.line_obj] + self.triggers),
            obj("Props", children=self.dynamic),
            obj("Scenery", children=self.static)] + daylight.level_objects(self.time, self.static))
        root["_title"] = title
        return root

    def check(self):
        r = self.route
        js = sorted(f["at"] for f in self.features("junction"))
        if js and js[0] < 260:
            self.warnings.append("first junction at %.0f m: too close to the start" % js[0])
        for a, b in zip(js, js[1:]):
            if b - a < 380:
                self.warnings.append("junctions %.0f and %.0f m too close" % (a, b))
        first = r.segments[0]
        if first[0] != "straight" or first[2] < 200:
            self.warnings.append("the route must open with 200 m of straight track")
        if self.latest_start > first[2] - 150:
            self.warnings.append("a train starts too near the end of the opening straight")
        if not self.features("station"):
            self.warnings.append("no station")
        st = self.station_stop
        if st is not None:
            zones = [f for f in self.features("speed") if f["at"] <= st <= f["at"] + f["len"]]
            if not zones or st - zones[0]["at"] < 150:
                self.warnings.append("the stop point needs a speed zone of 150 m before it")
        for c in self.features("crossing"):
            if c["approach"] < 120:
                self.warnings.append("crossing approach too short")
            for j in js:
                if abs(j - c["at"]) < 300:
                    self.warnings.append("crossing at %.0f too near junction %.0f" % (c["at"], j))

    def object_count(self, o=None):
        if o is None:
            return sum(self.object_count(x) for x in self.static + self.dynamic + self.triggers)
        return 1 + sum(self.object_count(c) for c in o.get("children", []))


def strip_private(o):
    if isinstance(o, dict):
        return {k: strip_private(v) for k, v in o.items() if not k.startswith("_")}
    if isinstance(o, list):
        return [strip_private(v) for v in o]
    return o


# Shapes a StaticMeshes component draws; track and road meshes need a path.
STATIC_SHAPES = {"box", "cylinder", "cone", "sphere", "plane", "grid"}


def scenery_leaf(o):
    """The MeshRenderer of an object that is only a static mesh nothing refers to, else None.

    Such an object has no id, tag, prefab or children, is active, and carries one static
    MeshRenderer of a built-in shape and nothing else."""
    keys = {k for k in o if not k.startswith("_")}
    if not keys <= {"name", "transform", "components"}:
        return None
    comps = o.get("components", [])
    if len(comps) != 1:
        return None
    c = comps[0]
    if c.get("type") != "MeshRenderer" or not c.get("isStatic") or "path" in c:
        return None
    if c.get("mesh", "box") not in STATIC_SHAPES:
        return None
    if not set(c) <= {"type", "mesh", "color", "emissive", "isStatic", "castShadow", "segments",
                      "sway", "roughness", "metallic", "surface"}:
        return None
    if not set(o.get("transform", {})) <= {"position", "rotation", "scale"}:
        return None
    return c


def cm(v):
    """Scenery numbers to two decimals (centimetres, hundredths of a degree or of a colour
    channel): finer than a player sees, and a level file is downloaded."""
    return [round(float(x), 2) for x in v]


def special_rank(renderer):
    """Sorts glowing, swaying, finer or coarser round and surfaced meshes ahead of the rest."""
    return (not renderer.get("emissive", False), not renderer.get("sway", 0),
            renderer.get("segments", 16) == 16, material_of(renderer) is None)


def put_given(comp, key, values, default):
    """values[] up to its last entry that is not `default` (missing entries are defaults); the key
    is left out when every entry is."""
    n = len(values)
    while n and values[n - 1] == default:
        n -= 1
    if n:
        comp[key] = values[:n]


def material_of(renderer):
    """A MeshRenderer's (roughness, metallic, surface), or None when it sets none of them."""
    if not any(k in renderer for k in ("roughness", "metallic", "surface")):
        return None
    return (renderer.get("roughness", 0.8), bool(renderer.get("metallic", False)),
            renderer.get("surface", ""))


def add_material_palette(comp, materials):
    """The elements' materials as a StaticMeshes palette and one index per element (-1: the
    renderer's defaults); nothing when no element has one."""
    palette = sorted({m for m in materials if m is not None})
    if not palette:
        return
    index = {m: i for i, m in enumerate(palette)}
    put_given(comp, "material", [index[m] if m is not None else -1 for m in materials], -1)
    comp["materialRoughness"] = [m[0] for m in palette]
    if any(m[1] for m in palette):
        comp["materialMetallic"] = [m[1] for m in palette]
    if any(m[2] for m in palette):
        comp["materialSurface"] = [m[2] for m in palette]


def compact_scenery(o):
    """Folds the scenery leaves among each group's children into one StaticMeshes component on
    the group (depth first). Groups with an id keep their children as they are: code may look
    at them by index."""
    children = o.get("children")
    if not children:
        return
    for c in children:
        compact_scenery(c)
    if "id" in o:
        return
    kept, leaves = [], []
    for c in children:
        (leaves if scenery_leaf(c) else kept).append(c)
    if len(leaves) < 2:
        return
    # The elements with a non-default glow, sway, segment count or material come first, so that
    # those arrays stop at the last one that needs them (a missing entry is the default).
    leaves.sort(key=lambda c: special_rank(c["components"][0]))
    meshes, positions, rotations, scales, colors, emissive, segments = [], [], [], [], [], [], []
    sway, materials = [], []
    for c in leaves:
        r = c["components"][0]
        t = c.get("transform", {})
        meshes.append(r.get("mesh", "box"))
        positions.append(cm(t.get("position", [0, 0, 0])))
        rotations.append(cm(t.get("rotation", [0, 0, 0])))
        sc = t.get("scale", 1)
        scales.append(cm(sc if isinstance(sc, list) else [sc, sc, sc]))
        colors.append(cm(r.get("color", [0.8, 0.8, 0.8])))
        emissive.append(bool(r.get("emissive", False)))
        segments.append(r.get("segments", 16))
        sway.append(r.get("sway", 0))
        materials.append(material_of(r))
    comp = {"type": "StaticMeshes", "meshes": meshes, "positions": positions}
    put_given(comp, "rotations", rotations, [0, 0, 0])
    comp["scales"] = scales
    comp["colors"] = colors
    put_given(comp, "emissive", emissive, False)
    put_given(comp, "segments", segments, 16)
    put_given(comp, "sway", sway, 0)
    add_material_palette(comp, materials)
    o.setdefault("components", []).append(comp)
    if kept:
        o["children"] = kept
    else:
        del o["children"]
