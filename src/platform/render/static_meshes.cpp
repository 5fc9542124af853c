/*
 * Holds many static parts as parallel arrays in which any array may be shorter than the others.
 * The accessors give a default for whatever is missing, and the batch build and localBounds() read
 * the parts through them. Roughness, metallic and surface take one step more: `material` holds an
 * index into three palette arrays. The component registers with the world's RenderModule on enable
 * and, while module_ is set, removes itself on disable, destroy or destruction.
 */
#include "platform/render/static_meshes.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/path/mesh_data.h"
#include "platform/render/frustum.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/render_module.h"

namespace sb {

namespace {

// Named objects because shapeOf() and surfaceOf() return references, which must outlive the call.
const std::string kDefaultShape = "box";
const std::string kPlainSurface;
constexpr float kDefaultRoughness = 0.8f;  // MeshRenderer's

// Element i's palette entry, or -1 for the defaults.
int32_t paletteIndex(const std::vector<int32_t>& material, size_t i) {
  // Any negative entry counts as no entry, so callers need test only for m >= 0.
  return i < material.size() && material[i] >= 0 ? material[i] : -1;
}

// The scene files' Euler order: roll about Z, then pitch about X, then yaw about Y.
glm::quat eulerDegrees(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  // The rightmost turn acts first; swapping factors changes the pose of any part turned about more
  // than one axis.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

}  // namespace

StaticMeshes::~StaticMeshes() {
  if (module_) module_->remove(*this);
}

// The longest per-part array decides: 3 meshes and 5 positions make 5 parts, the last two of them
// boxes. The palette arrays are left out, as their lengths count materials, not parts.
size_t StaticMeshes::count() const {
  return std::max({meshes.size(), positions.size(), rotations.size(), scales.size(), colors.size(),
                   emissive.size(), segments.size(), sway.size(), material.size()});
}

// The reference may point into `meshes`, so it does not survive a change to that array.
const std::string& StaticMeshes::shapeOf(size_t i) const {
  return i < meshes.size() ? meshes[i] : kDefaultShape;
}

int32_t StaticMeshes::segmentsOf(size_t i) const {
  return i < segments.size() ? segments[i] : 16;
}

glm::vec3 StaticMeshes::colorOf(size_t i) const {
  return i < colors.size() ? colors[i] : glm::vec3(0.8f);
}

bool StaticMeshes::emissiveOf(size_t i) const {
  return i < emissive.size() && emissive[i];
}

float StaticMeshes::swayOf(size_t i) const {
  return i < sway.size() ? sway[i] : 0.0f;
}

float StaticMeshes::roughnessOf(size_t i) const {
  const int32_t m = paletteIndex(material, i);
  // Each palette array is checked against its own length, so index 2 with only two roughness
  // values gives the default even if the other arrays reach further.
  return m >= 0 && static_cast<size_t>(m) < materialRoughness.size()
             ? materialRoughness[static_cast<size_t>(m)]
             : kDefaultRoughness;
}

bool StaticMeshes::metallicOf(size_t i) const {
  const int32_t m = paletteIndex(material, i);
  return m >= 0 && static_cast<size_t>(m) < materialMetallic.size() &&
         materialMetallic[static_cast<size_t>(m)];
}

const std::string& StaticMeshes::surfaceOf(size_t i) const {
  const int32_t m = paletteIndex(material, i);
  return m >= 0 && static_cast<size_t>(m) < materialSurface.size()
             ? materialSurface[static_cast<size_t>(m)]
             : kPlainSurface;
}

glm::mat4 StaticMeshes::localMatrix(size_t i) const {
  const glm::vec3 p = i < positions.size() ? positions[i] : glm::vec3(0.0f);
  const glm::vec3 r = i < rotations.size() ? rotations[i] : glm::vec3(0.0f);
  const glm::vec3 s = i < scales.size() ? scales[i] : glm::vec3(1.0f);
  // Scale acts first, along the part's own axes, then rotation, then the move; scaling after the
  // turn would skew a rotated part.
  return glm::scale(glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(eulerDegrees(r)), s);
}

void StaticMeshes::add(const std::string& shape, glm::vec3 position, glm::vec3 rotationDegrees,
                       glm::vec3 scale, glm::vec3 color, bool isEmissive, int32_t segmentCount) {
  // The shorter arrays are first filled with defaults to the old count, so that the new values all
  // land at index n. With 5 positions and 3 meshes, two boxes are filled in and the new part is
  // number 5 in each array. `sway` and `material` are not touched: neither is longer than n, so
  // the new part reads their defaults.
  const size_t n = count();
  meshes.resize(n, kDefaultShape);
  positions.resize(n, glm::vec3(0.0f));
  rotations.resize(n, glm::vec3(0.0f));
  scales.resize(n, glm::vec3(1.0f));
  colors.resize(n, glm::vec3(0.8f));
  emissive.resize(n, false);
  segments.resize(n, 16);
  meshes.push_back(shape);
  positions.push_back(position);
  rotations.push_back(rotationDegrees);
  scales.push_back(scale);
  colors.push_back(color);
  emissive.push_back(isEmissive);
  segments.push_back(segmentCount);
}

void StaticMeshes::onEnable() {
  if (auto* m = world().module<RenderModule>()) m->add(*this);
}

void StaticMeshes::onDisable() {
  if (module_) module_->remove(*this);
}

void StaticMeshes::onDestroy() {
  if (module_) module_->remove(*this);
}

// Merges the parts' boxes in the component's local space. When no part has known bounds it returns
// false and leaves `min` and `max` as they were.
bool StaticMeshes::localBounds(glm::vec3& min, glm::vec3& max) const {
  bool any = false;
  for (size_t i = 0, n = count(); i < n; ++i) {
    glm::vec3 lo, hi, wlo, whi;
    if (!shapeBounds(shapeOf(i), lo, hi)) continue;
    transformBounds(localMatrix(i), lo, hi, wlo, whi);
    // The first box is copied, not merged, since the caller's values may hold anything.
    if (!any) {
      min = wlo;
      max = whi;
      any = true;
    } else {
      min = glm::min(min, wlo);
      max = glm::max(max, whi);
    }
  }
  return any;
}

// The nine per-part arrays come first, then the three palette arrays that `material` points into.
void StaticMeshes::describe(TypeBuilder<StaticMeshes>& t) {
  t.field("meshes", &StaticMeshes::meshes);
  t.field("positions", &StaticMeshes::positions);
  t.field("rotations", &StaticMeshes::rotations);
  t.field("scales", &StaticMeshes::scales);
  t.field("colors", &StaticMeshes::colors);
  t.field("emissive", &StaticMeshes::emissive);
  t.field("segments", &StaticMeshes::segments);
  t.field("sway", &StaticMeshes::sway);
  t.field("material", &StaticMeshes::material);
  t.field("materialRoughness", &StaticMeshes::materialRoughness);
  t.field("materialMetallic", &StaticMeshes::materialMetallic);
  t.field("materialSurface", &StaticMeshes::materialSurface);
}

}  // namespace sb
