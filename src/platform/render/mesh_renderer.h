#pragma once
// MeshRenderer: draws a procedural mesh on its object in one colour. The object's scale is the
// mesh's size (every built-in shape is 1 unit across; see mesh_shapes.h).
//
// Material: `color` (RGB 0..1), lit by the scene's sun; `emissive` draws it unlit and glowing (a
// lamp). `isStatic` promises the object never moves: after a scene load the renderer merges all
// static meshes into a few big buffers; moving, disabling or deactivating a static object takes it
// out of its batch again (it is then drawn on its own until the next scene load).
// Moving objects (trains, cars) cast a soft blob shadow on the ground when `castShadow` is set.
// A static mesh with `sway` bends in the wind (a tree's crown): its vertices move sideways by up
// to `sway` metres at 10 m above the ground and more above, in gusts that cross the land with game
// time; it costs the renderer nothing on the CPU.
// `alpha` below 1 draws the mesh see-through over what is behind it.
// Surface: `roughness` (0 mirror-like .. 1 matte) sets how sharp the sun's highlight is, `metallic`
// tints it with the colour (rails, wheels, chrome), and `surface` names the detail pattern the
// shader draws over the colour from world or face coordinates: "" (plain), "grass", "ballast",
// "wood", "asphalt", "brick", "concrete", "roof", "bark", "leaves", "panel", "glass", "water",
// "windows" (a facade's window grid, lit at night).
//
// Registers itself with the RenderModule while enabled and active; works without one (tests).

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/path/path.h"

namespace sb {

template <class T>
class TypeBuilder;
class RenderModule;

class MeshRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  static void describe(TypeBuilder<MeshRenderer>& t);
  ~MeshRenderer() override;

  std::string mesh = "box";  // box, cylinder, cone, sphere, plane, grid, track or road
  glm::vec3 color{0.8f, 0.8f, 0.8f};
  bool emissive = false;
  Ref<Path> path;  // for "track" and "road"
  bool isStatic = false;
  int32_t segments = 16;  // around the axis of cylinders, cones and spheres
  bool castShadow = true;
  float sway = 0.0f;   // metres at 10 m up; static meshes only
  float alpha = 1.0f;  // below 1: drawn see-through, after every opaque mesh (a ghost train)
  float roughness = 0.8f;
  bool metallic = false;
  std::string surface;  // detail pattern name; "" is plain

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // Bounds of the shape in this object's local space (before its scale); the track's from its
  // path. False for an unknown shape name or a track without a path.
  bool localBounds(glm::vec3& min, glm::vec3& max) const override;

 private:
  friend class RenderModule;
  RenderModule* module_ = nullptr;  // the module this renderer is listed in, if any
  int32_t slot_ = -1;               // its index in the module's list
};

}  // namespace sb
