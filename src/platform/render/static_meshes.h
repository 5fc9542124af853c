#pragma once
// StaticMeshes: many static meshes of one object (a level's buildings, trees and props) in one
// component, as parallel arrays: element i is a `meshes[i]` shape (box, cylinder, cone, sphere,
// plane or grid) at `positions[i]`, turned by `rotations[i]` (Euler degrees, as in scene files),
// sized by `scales[i]`, in `colors[i]`, unlit and glowing when `emissive[i]`, with `segments[i]`
// around round shapes (a grid's squares a side), bending in the wind by `sway[i]` (as
// MeshRenderer's sway). A missing entry takes the MeshRenderer's default (box, origin, no turn,
// scale 1, grey, lit, 16 segments, no sway). `roughness[i]`, `metallic[i]` and `surfaces[i]` are
// element i's surface, as MeshRenderer's (0.8, not metallic, plain when missing). Element poses are
// relative to this component's object. Surfaces (MeshRenderer's roughness, metallic and surface)
// come from a small palette, since a level has thousands of elements and a handful of materials:
// element i uses entry `material[i]` of `materialRoughness`, `materialMetallic` and
// `materialSurface`; a missing or out-of-range index, or a missing palette entry, takes
// MeshRenderer's default (0.8, not metallic, plain).
//
// Drawn exactly as the same meshes would be by static MeshRenderers on child objects: merged into
// the renderer's static batches after a scene load, culled by chunk. Disabling or destroying the
// component takes its meshes out of their batches; moving its object merges them again where
// they now are. Registers itself with the RenderModule while enabled and active.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace sb {

template <class T>
class TypeBuilder;
class RenderModule;

class StaticMeshes : public Component {
 public:
  static constexpr const char* kTypeName = "StaticMeshes";
  static void describe(TypeBuilder<StaticMeshes>& t);
  ~StaticMeshes() override;

  std::vector<std::string> meshes;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> rotations;  // degrees
  std::vector<glm::vec3> scales;
  std::vector<glm::vec3> colors;
  std::vector<bool> emissive;
  std::vector<int32_t> segments;
  std::vector<float> sway;
  std::vector<int32_t> material;  // palette index per element
  std::vector<float> materialRoughness;
  std::vector<bool> materialMetallic;
  std::vector<std::string> materialSurface;

  // Elements: the longest of the arrays.
  size_t count() const;
  // Element i, with defaults for missing entries.
  const std::string& shapeOf(size_t i) const;
  int32_t segmentsOf(size_t i) const;
  glm::vec3 colorOf(size_t i) const;
  bool emissiveOf(size_t i) const;
  float swayOf(size_t i) const;
  float roughnessOf(size_t i) const;
  bool metallicOf(size_t i) const;
  const std::string& surfaceOf(size_t i) const;
  // Element i's pose relative to this component's object.
  glm::mat4 localMatrix(size_t i) const;
  // Appends an element (for code and tests).
  void add(const std::string& shape, glm::vec3 position, glm::vec3 rotationDegrees, glm::vec3 scale,
           glm::vec3 color, bool isEmissive = false, int32_t segmentCount = 16);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // The union of every element's bounds in this object's local space; false when there are no
  // elements with a known shape.
  bool localBounds(glm::vec3& min, glm::vec3& max) const override;

 private:
  friend class RenderModule;
  RenderModule* module_ = nullptr;
  uint64_t bakedVersion_ = 0;  // the transform's version when its meshes were merged
  bool baked_ = false;
};

}  // namespace sb
