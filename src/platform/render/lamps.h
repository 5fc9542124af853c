#pragma once
// Lamps: lights that shine after dark. Each entry of `positions` (in its object's space; one
// lamp at the object's origin when empty) is a lamp of `color` x `intensity` whose light falls
// off to nothing at `range` metres. With `spotAngle` above 0 (the cone's half angle, in
// degrees) the lamps are spots shining along `direction` (in the object's space: its forward
// axis unless set): a train's headlights, street lamps under their shades; otherwise they shine
// all round.
//
// They light in proportion to the night (RenderFrame::night, from the sun's height): not at all
// by day. Each frame the few lamps whose light reaches nearest the camera (QualitySettings::lamps
// of them, in view) are drawn; the last of them fades as another comes nearer, so that a lamp's
// pool never pops. No draw call of its own: a lamp's head is a mesh of its own (emissive).

#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace sb {

template <class T>
class TypeBuilder;
class RenderModule;

class Lamps : public Component {
 public:
  static constexpr const char* kTypeName = "Lamps";
  static void describe(TypeBuilder<Lamps>& t);
  ~Lamps() override;

  std::vector<glm::vec3> positions;
  glm::vec3 color{1.0f, 0.9f, 0.7f};
  float intensity = 1.0f;
  float range = 12.0f;     // metres
  float spotAngle = 0.0f;  // degrees; 0: all round
  glm::vec3 direction{0.0f, 0.0f, 1.0f};

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class RenderModule;
  RenderModule* module_ = nullptr;
};

}  // namespace sb
