#pragma once
// Sky: the time of day's sky and fog. While it is enabled on an active object, the first Sky (in
// scene order) replaces the drawing camera's sky colours, fog and clouds (Camera's fields of the
// same names), so that a level that is loaded into a scene brings its own weather with it and
// takes it away again when it is deactivated or unloaded.

#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace sb {

template <class T>
class TypeBuilder;
class RenderModule;

class Sky : public Component {
 public:
  static constexpr const char* kTypeName = "Sky";
  static void describe(TypeBuilder<Sky>& t);
  ~Sky() override;

  glm::vec3 skyTop{0.28f, 0.50f, 0.85f};
  glm::vec3 skyHorizon{0.78f, 0.86f, 0.93f};
  float fogStart = 150.0f;
  float fogEnd = 900.0f;
  float clouds = 0.0f;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class RenderModule;
  RenderModule* module_ = nullptr;
};

}  // namespace sb
