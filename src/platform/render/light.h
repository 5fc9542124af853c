#pragma once
// Light: the sun, a directional light shining along its object's forward axis. The first enabled
// light on an active object lights the scene; without one a default sun stands high in the south.
// `ambient` is the sky's fill light on faces turned away from the sun.

#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace sb {

template <class T>
class TypeBuilder;
class RenderModule;

class Light : public Component {
 public:
  static constexpr const char* kTypeName = "Light";
  static void describe(TypeBuilder<Light>& t);
  ~Light() override;

  glm::vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
  glm::vec3 ambient{0.42f, 0.46f, 0.55f};

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class RenderModule;
  RenderModule* module_ = nullptr;
};

}  // namespace sb
