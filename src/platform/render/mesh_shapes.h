#pragma once
// Procedural shapes, in an object's local space, sized 1 unit so that the object's scale is the
// size: box [-0.5, 0.5]^3; cylinder and cone of radius 0.5 from y = -0.5 to 0.5 (the cone's tip
// on top); sphere of radius 0.5; plane 1×1 in XZ at y = 0, facing +Y; grid, the plane cut into
// `segments` × `segments` squares (a vast ground as one plane would be two triangles reaching
// far past the picture, whose depth the rasteriser interpolates with errors that grow with their
// size on screen: thin layers on it, a road a few centimetres up, would lose to it or not
// depending on the projection). Faces wind clockwise seen
// from outside (left-handed axes), normals point outwards, flat faces get their own vertices so
// that edges stay sharp under the sun.

#include <string_view>

#include <glm/vec3.hpp>

#include "platform/path/mesh_data.h"

namespace sb {

MeshData makeBox();
// `segments` around the axis, at least 3.
MeshData makeCylinder(int segments);
MeshData makeCone(int segments);
// `segments` around, `rings` from pole to pole; at least 3 and 2.
MeshData makeSphere(int segments, int rings);
MeshData makePlane();
// `cells` squares a side, at least 1.
MeshData makeGrid(int cells);

// The named built-in shape ("box", "cylinder", "cone", "sphere", "plane", "grid"); false for any
// other name (the track is built from a path, not here).
bool makeShape(std::string_view name, int segments, MeshData& out);
// Local bounds of a named built-in shape; false for any other name.
bool shapeBounds(std::string_view name, glm::vec3& min, glm::vec3& max);

// Min and max over the mesh's positions; false (and untouched outputs) for an empty mesh.
bool meshBounds(const MeshData& mesh, glm::vec3& min, glm::vec3& max);

}  // namespace sb
