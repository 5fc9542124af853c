"""The surface a generated mesh shows: the MeshRenderer's roughness (0 mirror-like .. 1 matte),
metal flag and detail pattern name, which the lit shading reads."""

DEFAULT_ROUGHNESS = 0.8  # MeshRenderer's own default: left out of the files

# How matte each detail pattern is unless a mesh says otherwise.
ROUGHNESS = {"grass": 0.95, "ballast": 0.95, "wood": 0.8, "asphalt": 0.9, "brick": 0.9,
             "concrete": 0.85, "roof": 0.7, "bark": 0.95, "leaves": 0.85, "panel": 0.4,
             "glass": 0.1, "water": 0.08, "windows": 0.3}


def material(o, surface, roughness=None, metallic=False):
    """Gives a MeshRenderer, or the one MeshRenderer of part `o`, a surface; returns `o`."""
    c = o if o.get("type") == "MeshRenderer" else o["components"][0]
    if surface:
        c["surface"] = surface
    rough = ROUGHNESS.get(surface, DEFAULT_ROUGHNESS) if roughness is None else roughness
    if abs(rough - DEFAULT_ROUGHNESS) > 1e-6:
        c["roughness"] = round(rough, 2)
    if metallic:
        c["metallic"] = True
    return o
