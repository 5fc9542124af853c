#pragma once
// Image: a filled panel with optional rounded corners and outline, drawn in its object's UI
// rectangle. With raycastTarget (the default) it catches pointers, so a panel laid over others
// blocks what is under it; a disabled Image is neither drawn nor hit. A Button or HoldButton on
// the same object tints it with its state colour.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/ui_component.h"

namespace sb {

template <class T>
class TypeBuilder;

class Image : public UIComponent {
 public:
  static constexpr const char* kTypeName = "Image";
  static void describe(TypeBuilder<Image>& t);

  glm::vec3 color{1.0f};  // RGB 0..1
  float alpha = 1.0f;
  float cornerRadius = 0.0f;  // reference px
  glm::vec3 outlineColor{0.0f};
  float outlineAlpha = 1.0f;
  float outlineWidth = 0.0f;  // reference px; 0 = no outline
  bool raycastTarget = true;

  glm::vec4 rgba() const { return {color, alpha}; }
};

}  // namespace sb
