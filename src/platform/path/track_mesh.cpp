#include "platform/path/track_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/path/path.h"
#include "platform/path/spline.h"

namespace sb {

namespace {

// A cross-section frame: a point on the path and its right and up axes (path-local space).
struct Ring {
  glm::vec3 p, right, up, forward;
};

Ring ringAt(const Spline& spline, double s) {
  Ring r;
  spline.frameAt(s, r.p, r.forward);
  glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), r.forward);
  const float len = glm::length(right);
  r.right = len > 1e-5f ? right / len : glm::vec3(1, 0, 0);
  r.up = glm::normalize(glm::cross(r.forward, r.right));
  return r;
}

// Cross-sections every `step` along the path, the last exactly at its end.
std::vector<Ring> ringsAlong(const Spline& spline, float step) {
  std::vector<Ring> rings;
  const double len = spline.length();
  const double st = std::max(static_cast<double>(step), 0.05);
  const size_t count = static_cast<size_t>(std::ceil(len / st));
  rings.reserve(count + 1);
  for (size_t i = 0; i <= count; ++i)
    rings.push_back(ringAt(spline, std::min(static_cast<double>(i) * st, len)));
  return rings;
}

uint32_t addVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec4 color) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.colors.push_back(color);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// One triangle, wound so that its geometric normal agrees with `n`.
void addTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, glm::vec3 n) {
  const glm::vec3 g = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  if (glm::dot(g, n) < 0.0f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat quad c0 c1 c2 c3 (in order round its edge) facing `n`.
void addQuad(MeshData& m, glm::vec3 c0, glm::vec3 c1, glm::vec3 c2, glm::vec3 c3, glm::vec3 n,
             glm::vec4 color) {
  const uint32_t i0 = addVertex(m, c0, n, color), i1 = addVertex(m, c1, n, color);
  const uint32_t i2 = addVertex(m, c2, n, color), i3 = addVertex(m, c3, n, color);
  addTriangle(m, i0, i1, i2, n);
  addTriangle(m, i0, i2, i3, n);
}

// Sweeps an open profile (points in (right, up), counter-clockwise seen along the path) along
// the rings; each profile edge is a flat-shaded strip.
void extrude(MeshData& m, const std::vector<Ring>& rings, const std::vector<glm::vec2>& profile,
             glm::vec4 color) {
  for (size_t e = 0; e + 1 < profile.size(); ++e) {
    const glm::vec2 a = profile[e], b = profile[e + 1];
    const glm::vec2 n2 = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x));  // outward
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (const Ring& r : rings) {
      const glm::vec3 n = r.right * n2.x + r.up * n2.y;
      addVertex(m, r.p + r.right * a.x + r.up * a.y, n, color);
      addVertex(m, r.p + r.right * b.x + r.up * b.y, n, color);
    }
    for (uint32_t j = 0; j + 1 < rings.size(); ++j) {
      const uint32_t a0 = base + 2 * j, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
      const glm::vec3 n = m.normals[a0];
      addTriangle(m, a0, b0, a1, n);
      addTriangle(m, b0, b1, a1, n);
    }
  }
}

// A box around `c` with half extents along the ring's axes; the face towards the ground is left
// out (it is never seen).
void addSleeper(MeshData& m, const Ring& r, glm::vec3 half, glm::vec4 color) {
  const glm::vec3 x = r.right * half.x, y = r.up * half.y, z = r.forward * half.z;
  const glm::vec3 c = r.p;
  addQuad(m, c + y - x - z, c + y + x - z, c + y + x + z, c + y - x + z, r.up, color);
  addQuad(m, c - y - x + z, c - y + x + z, c + y + x + z, c + y - x + z, r.forward, color);
  addQuad(m, c - y - x - z, c - y + x - z, c + y + x - z, c + y - x - z, -r.forward, color);
  addQuad(m, c - y + x - z, c - y + x + z, c + y + x + z, c + y + x - z, r.right, color);
  addQuad(m, c - y - x - z, c - y - x + z, c + y - x + z, c + y - x - z, -r.right, color);
}

void reserveFor(MeshData& m, size_t vertices) {
  m.positions.reserve(vertices);
  m.normals.reserve(vertices);
  m.colors.reserve(vertices);
  m.indices.reserve(vertices * 3 / 2);
}

// Gives the vertices added since the last call `surface`, when the mesh carries surfaces.
void surfaceSoFar(MeshData& m, bool carries, glm::vec4 surface) {
  if (carries) m.materials.resize(m.positions.size(), surface);
}

}  // namespace

MeshData buildTrackMesh(const Path& path, const TrackMeshStyle& style) {
  MeshData mesh;
  const Spline& spline = path.spline();
  if (spline.empty()) return mesh;
  const std::vector<Ring> rings = ringsAlong(spline, style.step);
  const double spacing = std::max(style.sleeperSpacing, 0.1f);
  // Every sleeper whose centre lies on the track: centres at (k + 0.5) x spacing.
  const size_t sleepers = static_cast<size_t>(spline.length() / spacing + 0.5);
  reserveFor(mesh, rings.size() * 2 * 9 + sleepers * 20);

  // Heights below the rail tops, which lie on the path.
  const float sleeperTop = -style.railHeight;
  const float sleeperBottom = sleeperTop - style.sleeperHeight;
  const float bedTop = sleeperBottom + 0.4f * style.sleeperHeight;  // sleepers sit in the bed
  const float bedBottom = bedTop - style.bedHeight;

  const float bt = 0.5f * style.bedTopWidth, bb = 0.5f * style.bedBottomWidth;
  const bool carries = style.railSurface != glm::vec4(0.0f) ||
                       style.sleeperSurface != glm::vec4(0.0f) ||
                       style.bedSurface != glm::vec4(0.0f);
  extrude(mesh, rings, {{bb, bedBottom}, {bt, bedTop}, {-bt, bedTop}, {-bb, bedBottom}},
          style.bedColor);
  surfaceSoFar(mesh, carries, style.bedSurface);

  const float half = 0.5f * style.sleeperLength;
  for (size_t k = 0; k < sleepers; ++k) {
    Ring r = ringAt(spline, (static_cast<double>(k) + 0.5) * spacing);
    r.p += r.up * (0.5f * (sleeperTop + sleeperBottom));
    addSleeper(mesh, r, glm::vec3(half, 0.5f * style.sleeperHeight, 0.5f * style.sleeperWidth),
               style.sleeperColor);
  }
  surfaceSoFar(mesh, carries, style.sleeperSurface);

  const float w = 0.5f * style.railWidth;
  for (const float side : {-0.5f * style.gauge, 0.5f * style.gauge})
    extrude(mesh, rings,
            {{side + w, sleeperTop}, {side + w, 0.0f}, {side - w, 0.0f}, {side - w, sleeperTop}},
            style.railColor);
  surfaceSoFar(mesh, carries, style.railSurface);
  return mesh;
}

MeshData buildRoadMesh(const Path& path, const RoadMeshStyle& style) {
  MeshData mesh;
  const Spline& spline = path.spline();
  if (spline.empty()) return mesh;
  const std::vector<Ring> rings = ringsAlong(spline, style.step);
  reserveFor(mesh, rings.size() * 2 + static_cast<size_t>(spline.length()));

  const float hw = 0.5f * style.width;
  const bool carries = style.surface != glm::vec4(0.0f) || style.lineSurface != glm::vec4(0.0f);
  extrude(mesh, rings, {{hw, 0.0f}, {-hw, 0.0f}}, style.surfaceColor);
  surfaceSoFar(mesh, carries, style.surface);

  const double dash = std::max(style.dashLength, 0.1f);
  const float dw = 0.5f * style.dashWidth;
  for (double s = 0.5 * dash; s + dash <= spline.length(); s += 2.0 * dash) {
    const Ring a = ringAt(spline, s), b = ringAt(spline, s + dash);
    const glm::vec3 la = a.up * style.lift, lb = b.up * style.lift;
    addQuad(mesh, a.p + la - a.right * dw, a.p + la + a.right * dw, b.p + lb + b.right * dw,
            b.p + lb - b.right * dw, a.up, style.lineColor);
  }
  surfaceSoFar(mesh, carries, style.lineSurface);
  return mesh;
}

}  // namespace sb
