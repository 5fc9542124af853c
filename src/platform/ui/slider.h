#pragma once
// Slider: a value between minValue and maxValue set by dragging along its UI rectangle (the
// driving speed lever), or stepped by held keys (KeyBinding).
//
// The value is kept within [minValue, maxValue] whenever anything writes it: scene files, game
// code (the brake lowers it every frame) and the pointer all go through setValue. Changing a
// bound moves the other one along if they would cross, then clamps the value. A NaN write is
// ignored. Vertical sliders have minValue at the bottom, horizontal ones at the left.
//
// onValueChanged runs when a player's drag or key changes the value (not for writes from code or
// the scene). Drawn as a track (unless an Image on the object draws the background), a fill from
// the minimum end up to the value, and a square handle.

#include <glm/vec3.hpp>

#include "platform/core/event.h"
#include "platform/ui/ui_component.h"

namespace sb {

template <class T>
class TypeBuilder;

class Slider : public UIComponent {
 public:
  static constexpr const char* kTypeName = "Slider";
  static void describe(TypeBuilder<Slider>& t);

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  // Writes clamp; see above.
  void setMinValue(float v);
  void setMaxValue(float v);
  void setValue(float v);
  // The value's place between the bounds, 0..1 (0 when they are equal).
  float normalized() const;

  bool interactable = true;
  bool vertical = false;
  Event onValueChanged;
  glm::vec3 trackColor{0.25f};
  glm::vec3 fillColor{0.3f, 0.7f, 0.3f};
  glm::vec3 handleColor{1.0f};
  float handleSize = 40.0f;  // reference px, along the slider

  bool reacts() const { return interactable && enabled(); }

 private:
  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
};

}  // namespace sb
