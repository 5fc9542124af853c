"""Scene-file writing: the object, component and UI helpers both generators build scenes with,
and the writer that puts the generated files into assets/ (or checks them)."""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")


def r3(v, nd=3):
    return [round(float(x), nd) for x in v]


# ------------------------------------------------------------------------------------------------
# Objects and 3D components
# ------------------------------------------------------------------------------------------------


def transform(pos=None, rot=None, scale=None):
    tr = {}
    if pos is not None:
        tr["position"] = r3(pos)
    if rot is not None and any(abs(x) > 1e-6 for x in rot):
        tr["rotation"] = r3(rot)
    if scale is not None:
        tr["scale"] = r3(scale) if isinstance(scale, (list, tuple)) else round(scale, 3)
    return tr


def keys_given(o, pairs):
    """Adds to `o`, in order, each (key, value) whose value was given: not None and not empty
    (False stays: an inactive object says so)."""
    for key, value in pairs:
        if value is None or (not isinstance(value, bool) and not value):
            continue
        o[key] = value
    return o


def obj(name, comps=None, children=None, oid=None, tag=None, active=None, pos=None, rot=None,
        scale=None):
    """A scene object. Positions, rotations and scales are rounded to millimetres; a zero
    rotation is left out."""
    return keys_given({"name": name}, [("id", oid), ("tag", tag), ("active", active),
                                       ("transform", transform(pos, rot, scale)),
                                       ("components", comps), ("children", children)])


def mesh(shape, color, static=True, emissive=False, shadow=None, segments=None, path=None,
         material=None):
    """A MeshRenderer. Static meshes cast no blob shadow unless asked (only moving things do).
    `material` is (roughness, metallic, surface) or None for the renderer's defaults."""
    c = {"type": "MeshRenderer", "mesh": shape, "color": r3(color)}
    if emissive:
        c["emissive"] = True
    if material is not None:
        rough, metal, surface = material
        c["roughness"] = round(rough, 2)
        if metal:
            c["metallic"] = True
        if surface:
            c["surface"] = surface
    if static:
        c["isStatic"] = True
    if shadow is not None:
        c["castShadow"] = shadow
    elif static:
        c["castShadow"] = False
    if segments:
        c["segments"] = segments
    if path:
        c["path"] = {"ref": path, "component": "Path"}
    return c


def part(name, shape, color, pos, scale, rot=None, static=True, emissive=False, shadow=None,
         segments=None, oid=None, material=None):
    """An object that is one mesh."""
    return obj(name, pos=pos, rot=rot, scale=scale, oid=oid,
               comps=[mesh(shape, color, static, emissive, shadow, segments,
                           material=material)])


def trigger(size, center=(0, 0, 0)):
    return {"type": "BoxCollider", "center": r3(center), "size": r3(size), "isTrigger": True}


def ref(i, comp=None):
    r = {"ref": i}
    if comp:
        r["component"] = comp
    return r


def call(target, comp, op, arg=None):
    """A binding: operation `op` of component `comp` on the object with id `target`."""
    b = {"target": ref(target, comp), "call": op}
    if arg is not None:
        b["arg"] = arg
    return b


def prefab(path, oid=None, name=None, active=None, pos=None, rot=None, overrides=None):
    return keys_given({"prefab": path}, [("id", oid), ("name", name), ("active", active),
                                         ("transform", transform(pos, rot)),
                                         ("overrides", overrides)])


# ------------------------------------------------------------------------------------------------
# UI
# ------------------------------------------------------------------------------------------------


def ui_rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=False):
    c = {"type": "UIRect", "anchor": [anchor[0], anchor[1], 0], "pivot": [pivot[0], pivot[1], 0],
         "position": [pos[0], pos[1], 0], "size": [size[0], size[1], 0]}
    if stretch:
        c["stretch"] = True
    return c


def full():
    """A rectangle that fills its parent."""
    return ui_rect(size=(0, 0), stretch=True)


def image(color, alpha=1.0, radius=0, outline=None, raycast=True):
    """An Image; `outline` is (colour, width) or (colour, width, alpha)."""
    c = {"type": "Image", "color": list(color), "alpha": alpha}
    if radius:
        c["cornerRadius"] = radius
    if outline:
        c["outlineColor"] = list(outline[0])
        if len(outline) > 2:
            c["outlineAlpha"] = outline[2]
        c["outlineWidth"] = outline[1]
    if not raycast:
        c["raycastTarget"] = False
    return c


# ------------------------------------------------------------------------------------------------
# Texts: a scene names what a label says by its key in the language tables (assets/text/)
# ------------------------------------------------------------------------------------------------

TEXTS = os.path.join(ASSETS, "text")
_ENGLISH_KEYS = None


def text_key(s):
    """The key of the English text `s` in assets/text/en.json. The generators write texts as the
    player reads them in English; the scene files get their keys, so every language shows. A text
    with no letters (a number, an initial "$0" the code rewrites) has no key, nor has a sign of
    one or two letters that no table holds (the close button's "X", the pause button's "II")."""
    global _ENGLISH_KEYS
    if not any(c.isalpha() for c in s):
        return None
    if _ENGLISH_KEYS is None:
        with open(os.path.join(TEXTS, "en.json"), encoding="utf-8") as f:
            texts = json.load(f)["texts"]
        _ENGLISH_KEYS = {}
        for key, english in texts.items():
            _ENGLISH_KEYS.setdefault(english, key)
    if s not in _ENGLISH_KEYS and len(s) <= 2:
        return None
    if s not in _ENGLISH_KEYS:
        raise SystemExit("assets/text/en.json has no key for the text %r: add it to every "
                         "language's table (assets/text/README.md)" % s)
    return _ENGLISH_KEYS[s]


def text_comp(s, font, color=None, bold=False, align=None):
    key = text_key(s)
    c = {"type": "Text", "key": key} if key else {"type": "Text", "text": s}
    c["fontSize"] = font
    if color is not None:
        c["color"] = list(color)
    if bold:
        c["bold"] = True
    if align:
        c["alignment"] = align
    return c


def text(name, s, font, rect, color=(1, 1, 1), bold=False, align=None, oid=None, active=None):
    return obj(name, [rect, text_comp(s, font, color, bold, align)], oid=oid, active=active)


def panel(name, rect, color, alpha=1.0, radius=0, children=None, oid=None, active=None,
          outline=None, raycast=True, extra=None):
    comps = [rect, image(color, alpha, radius, outline, raycast)] + (extra or [])
    return obj(name, comps, children, oid=oid, active=active)


def canvas(name, sort, children, oid=None, active=None, extra=None):
    return obj(name, [{"type": "Canvas", "sortOrder": sort}] + (extra or []), children, oid=oid,
               active=active)


# How a button looks: the menus' opaque face with a dark rim, the driving controls' see-through
# face with a light rim that darkens while pressed.
MENU_BUTTON = {"alpha": 1.0, "radius": 18, "outline": ((0.08, 0.08, 0.1), 3), "pressed": None,
               "label_color": (1, 1, 1)}
HUD_BUTTON = {"alpha": 0.88, "radius": 14, "outline": ((1, 1, 1), 2, 0.5),
              "pressed": [0.7, 0.7, 0.7], "label_color": None}


def button(name, label, rect, color, press, release=None, key=None, oid=None, active=None,
           font=34, enabled=True, children=None, text_color=None, look=MENU_BUTTON, label_oid=None):
    """A button with a centred bold label. With `release` it is a hold button (press on touch
    down, release on lift); `press` is one binding or a list of them; `key` binds a keyboard key
    to it."""
    img = image(color, look["alpha"], look["radius"], look["outline"])
    presses = press if isinstance(press, list) else [press]
    if release is not None:
        btn = {"type": "HoldButton", "onPress": presses, "onRelease": [release]}
    else:
        btn = {"type": "Button", "onClick": presses}
    if look["pressed"]:
        btn["pressedColor"] = look["pressed"]
    if not enabled:
        btn["enabled"] = False
    comps = [rect, img, btn]
    if key:
        comps.append({"type": "KeyBinding", "key": key})
    colour = text_color if text_color is not None else look["label_color"]
    kids = [obj("Label", [full(), text_comp(label, font, colour, bold=True)], oid=label_oid)] + \
        (children or [])
    return obj(name, comps, kids, oid=oid, active=active)


# ------------------------------------------------------------------------------------------------
# Output
# ------------------------------------------------------------------------------------------------


def compact_json(o):
    """One line: the form of the large generated prefabs (levels, trains)."""
    return json.dumps(o, indent=None, separators=(",", ":"), ensure_ascii=False) + "\n"


def indented_json(o):
    """One value a line: the form of the scenes, which are read in review."""
    return json.dumps(o, indent=1, ensure_ascii=False) + "\n"


class Outputs:
    """The generated files of one run, by path under assets/; written, or compared with what is
    on disk (--check)."""

    def __init__(self):
        self.files = {}

    def add(self, rel_path, text_):
        self.files[os.path.join(ASSETS, rel_path)] = text_

    def changed(self):
        out = []
        for path, text_ in self.files.items():
            old = None
            if os.path.exists(path):
                with open(path, encoding="utf-8") as fh:
                    old = fh.read()
            if old != text_:
                out.append(path)
        return out

    def finish(self, check):
        """Writes the changed files, or with `check` lists them. Returns 1 when a check finds a
        file out of date."""
        changed = self.changed()
        if check:
            if changed:
                print("out of date: " + ", ".join(os.path.relpath(p, ROOT) for p in changed))
                return 1
            return 0
        for path in changed:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(self.files[path])
        return 0
