"""Surface materials for MeshRenderer parts: (roughness 0..1, metallic, detail pattern name), as
scene.mesh() and scene.part() take them. The pattern names are the renderer's (see
src/platform/render/mesh_renderer.h)."""

PAINT = (0.4, False, "panel")      # a train's painted body panels
GLOSS = (0.3, False, "")           # a car's paint, lamp housings
GLASS = (0.08, False, "glass")     # windows and windscreens
STEEL = (0.35, True, "")           # wheels, rods, buffers, rails
BRASS = (0.3, True, "")            # a steam engine's dome and chimney lip
IRON = (0.7, False, "")            # frames, bogies, underframes (dull, dirty)
RUBBER = (0.9, False, "")          # gangway bellows, tyres
ROOF = (0.6, False, "roof")        # roofs of trains and buildings
FACADE = (0.85, False, "windows")  # a building's walls with its window grid
BRICK = (0.9, False, "brick")
CONCRETE = (0.9, False, "concrete")
WOOD = (0.8, False, "wood")
ASPHALT = (0.95, False, "asphalt")
METAL = (0.45, True, "")           # posts, canopies, lamp standards
GRASS = (0.95, False, "grass")
LEAVES = (0.85, False, "leaves")
BARK = (0.9, False, "bark")
WATER = (0.1, False, "water")
EARTH = (0.95, False, "")
STONE = (0.85, False, "concrete")

# What a part whose generator named no material gets, by its object's name (assign_materials,
# run on a scene or prefab tree before its scenery is folded, so that the folded StaticMeshes
# carry them too). Paint shines a little, glass and steel more; grass, ballast, bark and leaves
# not at all.
BY_NAME = {
    "Ground": ("grass", 0.95, False),
    "Ballast": ("ballast", 0.95, False),
    "Trunk": ("bark", 0.9, False),
    "Fir": ("leaves", 0.85, False),
    "Crown": ("leaves", 0.85, False),
    "Windows": ("glass", 0.2, False),
    "RoofBox": ("roof", 0.8, False),
    "Tower": ("windows", 0.6, False),
    "LampPost": ("", 0.4, True),
    # trains
    "Body": ("panel", 0.35, False),
    "Hood": ("panel", 0.35, False),
    "Cab": ("panel", 0.4, False),
    "Boiler": ("panel", 0.35, False),
    "Nose": ("panel", 0.3, False),
    "Band": ("panel", 0.35, False),
    "Stripe": ("panel", 0.35, False),
    "Roof": ("panel", 0.5, False),
    "CabRoof": ("panel", 0.5, False),
    "Windscreen": ("glass", 0.1, False),
    "CabWindow": ("glass", 0.1, False),
    "Wheelset": ("", 0.35, True),
    "Wheel": ("", 0.5, True),
    "Buffer": ("", 0.4, True),
    "Frame": ("", 0.6, True),
    "PantoArm": ("", 0.4, True),
    "PantoHead": ("", 0.4, True),
    "Cabin": ("glass", 0.15, False),
}


def building_surface(color):
    """Brick for the warm colours, concrete for the others."""
    return "brick" if color[0] > color[2] + 0.08 else "concrete"


def assign_materials(o):
    """Sets the surface fields, by its object's name, on every MeshRenderer in the tree `o` whose
    generator gave it none (in place)."""
    if isinstance(o, dict) and "objects" in o:  # a scene file
        assign_materials(o["objects"])
        return
    if isinstance(o, list):
        for c in o:
            assign_materials(c)
        return
    if not isinstance(o, dict):
        return
    name = o.get("name", "")
    for c in o.get("components", []):
        if c.get("type") != "MeshRenderer" or c.get("emissive"):
            continue
        if "surface" in c or "roughness" in c or "metallic" in c:
            continue  # its generator chose its material
        if name == "Building":
            surface, rough, metal = building_surface(c.get("color", [0.8, 0.8, 0.8])), 0.85, False
        elif name in BY_NAME:
            surface, rough, metal = BY_NAME[name]
        else:
            continue
        if surface:
            c["surface"] = surface
        c["roughness"] = rough
        if metal:
            c["metallic"] = True
    for c in o.get("children", []):
        assign_materials(c)
