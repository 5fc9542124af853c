"""Switchback's content generators, shared by scripts/levelgen.py and scripts/menusgen.py.

  rules      the rules of the game, from assets/levels/src/rules.json (the C++ reads it too)
  scene      the scene-file writing helpers both generators use (objects, meshes, UI, output)
  geometry   vectors and the Catmull-Rom track sampling the engine's Path uses
  route      a level source's route words read into track segments and features
  occupancy  keeps scenery off the track, roads and rivers
  level      one level prefab: the builder the feature modules below add to
  track      the line, the junctions and the track-side signs and speed zones
  crossing   the level crossing with its barriers, lamps, signals and road traffic
  station    the platform, its buildings and the stop point
  scenery    ground, bridges, cuttings, city streets and forest woods
  landmarks  the places levels are named after (a canal, a harbour, a cathedral, a gorge...)
  surfaces   the roughness, metal flag and detail pattern of a generated mesh
  road_end   where a road stops: a turning place and the farm or block it leads to
  trains     the four trains, from assets/levels/src/trains.json
  gameplay   the driving scene
"""
