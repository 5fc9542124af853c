/*
 * Builds the built-in shapes as indexed triangle lists centred on the origin and 1 unit across,
 * and measures bounds. The make functions append through the same small helpers, which keep
 * positions and normals in step and leave the winding to the order of the indices. makeShape picks
 * a builder by name, and shapeBounds answers for the same names without building anything, so a
 * new shape has to be added to both.
 */
#include "platform/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace sb {

namespace {

// Appends one vertex; returns its index.
uint32_t vertex(MeshData& m, glm::vec3 p, glm::vec3 n) {
  // Both arrays grow together, so one index serves position and normal.
  m.positions.push_back(p);
  m.normals.push_back(n);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// A triangle wound clockwise as seen from the side its normal points to (left-handed front face).
void triangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat quad a-b-c-d, corners given clockwise seen from outside.
void quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
  // The corners are not shared with neighbouring quads, so each face keeps its own flat normal: a
  // box has 24 vertices, not 8.
  uint32_t ia = vertex(m, a, n), ib = vertex(m, b, n), ic = vertex(m, c, n), id = vertex(m, d, n);
  triangle(m, ia, ib, ic);
  triangle(m, ia, ic, id);
}

// Gives positions and normals alike: with radius 1 and y 0 the result is a unit normal.
glm::vec3 ring(float angle, float radius, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// A flat disc at height y facing up (+1) or down (-1), as a fan.
void disc(MeshData& m, int segments, float y, float facing) {
  const glm::vec3 n(0.0f, facing, 0.0f);
  uint32_t centre = vertex(m, {0.0f, y, 0.0f}, n);
  // Taken after the centre is added, so it is the index of the first rim vertex.
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  for (int i = 0; i < segments; ++i)
    vertex(m, ring(glm::two_pi<float>() * i / segments, 0.5f, y), n);
  for (int i = 0; i < segments; ++i) {
    // The rim wraps round: with 8 segments the last triangle joins rim vertices 7 and 0.
    uint32_t a = first + i, b = first + (i + 1) % segments;
    // Angles grow from +X towards +Z: seen from above (left-handed) that turns anticlockwise.
    if (facing > 0)
      triangle(m, centre, b, a);
    else
      triangle(m, centre, a, b);
  }
}

}  // namespace

MeshData makeBox() {
  MeshData m;
  const float h = 0.5f;
  // Each face: corners clockwise seen from outside, in a left-handed frame.
  quad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
  quad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
  quad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
  quad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
  quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
  quad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
  return m;
}

MeshData makeCylinder(int segments) {
  // Fewer than 3 sides would enclose no volume.
  segments = std::max(segments, 3);
  MeshData m;
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  // One column more than there are segments: the last repeats the first, so the loop below needs
  // no wrap-around. With 16 segments there are 34 side vertices, and the last side uses 30 to 33.
  for (int i = 0; i <= segments; ++i) {
    float a = glm::two_pi<float>() * i / segments;
    glm::vec3 n = ring(a, 1.0f, 0.0f);
    vertex(m, ring(a, 0.5f, -0.5f), n);
    vertex(m, ring(a, 0.5f, 0.5f), n);
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t b0 = first + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    triangle(m, b0, t0, t1);
    triangle(m, b0, t1, b1);
  }
  // The discs bring rim vertices of their own, whose vertical normals keep the edge with the side
  // sharp.
  disc(m, segments, 0.5f, 1.0f);
  disc(m, segments, -0.5f, -1.0f);
  return m;
}

MeshData makeCone(int segments) {
  segments = std::max(segments, 3);
  MeshData m;
  // The side's normal leans up by the slope: radius 0.5 over height 1.
  const float ny = 0.5f, nr = 1.0f;
  // The length is about 1.118, so the unit normal is about 0.894 outwards and 0.447 up, at right
  // angles to a side that goes 0.5 in while it rises 1.
  const float len = std::sqrt(ny * ny + nr * nr);
  for (int i = 0; i < segments; ++i) {
    float a0 = glm::two_pi<float>() * i / segments;
    float a1 = glm::two_pi<float>() * (i + 1) / segments;
    float am = 0.5f * (a0 + a1);
    glm::vec3 n0 = ring(a0, nr / len, ny / len), n1 = ring(a1, nr / len, ny / len);
    uint32_t b0 = vertex(m, ring(a0, 0.5f, -0.5f), n0);
    uint32_t b1 = vertex(m, ring(a1, 0.5f, -0.5f), n1);
    // Each side has its own tip vertex, with the normal of its middle angle, as no single normal
    // would suit all sides where they meet.
    uint32_t tip = vertex(m, {0.0f, 0.5f, 0.0f}, ring(am, nr / len, ny / len));
    triangle(m, b0, tip, b1);
  }
  disc(m, segments, -0.5f, -1.0f);
  return m;
}

MeshData makeSphere(int segments, int rings) {
  segments = std::max(segments, 3);
  // With a single ring both tests below would skip their triangle and the sphere would be empty.
  rings = std::max(rings, 2);
  MeshData m;
  for (int r = 0; r <= rings; ++r) {
    float polar = glm::pi<float>() * r / rings;  // 0 at the top
    for (int s = 0; s <= segments; ++s) {
      float a = glm::two_pi<float>() * s / segments;
      glm::vec3 n(std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a));
      vertex(m, 0.5f * n, n);
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      // At the poles a whole row of vertices falls on one point, so one triangle of each cell
      // there has no area and is left out. 16 segments and 8 rings give 224 triangles instead of
      // 256.
      if (r != 0) triangle(m, a, b, c);
      if (r != rings - 1) triangle(m, b, d, c);
    }
  }
  return m;
}

MeshData makePlane() {
  MeshData m;
  quad(m, {-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f},
       {0, 1, 0});
  return m;
}

MeshData makeGrid(int cells) {
  MeshData m;
  const int n = std::max(cells, 1);
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  // Neighbouring cells share vertices: 4 cells a side make 25 vertices and 32 triangles.
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      vertex(m, {-0.5f + static_cast<float>(i) / n, 0.0f, -0.5f + static_cast<float>(j) / n}, up);
  const uint32_t row = static_cast<uint32_t>(n + 1);
  for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i)
    for (uint32_t j = 0; j < static_cast<uint32_t>(n); ++j) {
      const uint32_t a = i * row + j, b = a + 1, c = a + row + 1, d = a + row;
      triangle(m, a, b, c);  // as makePlane's quad: -x-z, -x+z, +x+z, then +x-z
      triangle(m, a, c, d);
    }
  return m;
}

// Box and plane ignore `segments`, the grid takes it as cells per side, and the sphere gets half
// as many rings, at least 2. An unknown name returns false and leaves `out` as it was.
bool makeShape(std::string_view name, int segments, MeshData& out) {
  if (name == "box")
    out = makeBox();
  else if (name == "cylinder")
    out = makeCylinder(segments);
  else if (name == "cone")
    out = makeCone(segments);
  else if (name == "sphere")
    out = makeSphere(segments, std::max(segments / 2, 2));
  else if (name == "plane")
    out = makePlane();
  else if (name == "grid")
    out = makeGrid(segments);
  else
    return false;
  return true;
}

bool shapeBounds(std::string_view name, glm::vec3& min, glm::vec3& max) {
  if (name == "plane" || name == "grid") {
    min = {-0.5f, 0.0f, -0.5f};
    max = {0.5f, 0.0f, 0.5f};
    return true;
  }
  // These hold for any number of segments but can be loose: a cylinder of 3 segments reaches only
  // -0.25 on the -X side.
  if (name == "box" || name == "cylinder" || name == "cone" || name == "sphere") {
    min = glm::vec3(-0.5f);
    max = glm::vec3(0.5f);
    return true;
  }
  return false;
}

bool meshBounds(const MeshData& mesh, glm::vec3& min, glm::vec3& max) {
  // front() needs at least one vertex; without one, min and max stay untouched.
  if (mesh.positions.empty()) return false;
  // Starting from a real vertex rather than zero keeps the origin out of the bounds of a mesh that
  // lies away from it.
  min = max = mesh.positions.front();
  for (const glm::vec3& p : mesh.positions) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  return true;
}

}  // namespace sb
