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
