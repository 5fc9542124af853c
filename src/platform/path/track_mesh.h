#pragma once
// Track and road meshes built from a Path, in the path object's local space, with per-vertex
// colours: what the renderer draws for a MeshRenderer whose mesh is "track" (or "road") and whose
// path reference names the Path.
//
// The track: a ballast bed (a trapezoid), sleepers across it at a fixed spacing and two rails
// whose tops lie on the path itself, so a train posed on the path stands on its rails. Triangles
// are wound so that (b - a) x (c - a) points along the vertex normal (outwards).
//
// Cost: a 4 km track at the default style is about 130,000 vertices (built once at load).

#include <glm/vec4.hpp>

#include "platform/path/mesh_data.h"

namespace sb {

class Path;

struct TrackMeshStyle {
  float step = 2.0f;   // path units between cross-sections of rails and bed
  float gauge = 1.5f;  // between the rail centre lines
  float railWidth = 0.08f;
  float railHeight = 0.16f;
  float sleeperSpacing = 0.8f;
  float sleeperLength = 2.6f;
  float sleeperWidth = 0.25f;
  float sleeperHeight = 0.14f;
  float bedTopWidth = 3.2f;
  float bedBottomWidth = 4.6f;
  float bedHeight = 0.35f;
  glm::vec4 railColor{0.55f, 0.56f, 0.6f, 1.0f};
  glm::vec4 sleeperColor{0.36f, 0.25f, 0.17f, 1.0f};
  glm::vec4 bedColor{0.45f, 0.42f, 0.38f, 1.0f};
  // Each part's surface as MeshData::materials carries it; the mesh has none when all are zero.
  glm::vec4 railSurface{0.0f}, sleeperSurface{0.0f}, bedSurface{0.0f};
};

struct RoadMeshStyle {
  float step = 2.0f;
  float width = 6.0f;
  float dashLength = 3.0f;  // centre line: dashes this long, gaps as long
  float dashWidth = 0.15f;
  float lift = 0.01f;  // the centre line sits this far above the surface
  glm::vec4 surfaceColor{0.2f, 0.2f, 0.22f, 1.0f};
  glm::vec4 lineColor{0.95f, 0.95f, 0.9f, 1.0f};
  glm::vec4 surface{0.0f}, lineSurface{0.0f};  // as TrackMeshStyle's
};

// The track along `path`; empty when the path is empty.
MeshData buildTrackMesh(const Path& path, const TrackMeshStyle& style = {});
// A flat road strip along `path` (its surface on the path) with a dashed centre line.
MeshData buildRoadMesh(const Path& path, const RoadMeshStyle& style = {});

}  // namespace sb
