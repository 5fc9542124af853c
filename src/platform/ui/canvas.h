#pragma once
// Canvas: the root of a screen of UI. Its object's descendants are laid out in reference pixels
// (1280×720 unless set otherwise) and scaled uniformly to the window.
//
// Scale: with matchSmaller (the default) the smaller of width/refWidth and height/refHeight, so
// the whole reference layout fits; otherwise a blend between the width ratio (match 0) and the
// height ratio (match 1), taken in log space. The canvas covers the whole window in reference
// units (window size / scale): no letterbox, so anchors hold on to the window's real edges and a
// bottom-right button stays in the bottom-right corner on any aspect ratio.
//
// Canvases draw and take input by sortOrder (higher on top); equal orders keep scene order. A
// disabled canvas, or one on an inactive object, shows nothing and takes no input. A canvas under
// another canvas starts a layout of its own over the whole window.

#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/ui/ui_component.h"

namespace sb {

template <class T>
class TypeBuilder;

class Canvas : public UIComponent {
 public:
  static constexpr const char* kTypeName = "Canvas";
  static void describe(TypeBuilder<Canvas>& t);

  int32_t sortOrder = 0;
  float referenceWidth = 1280.0f;
  float referenceHeight = 720.0f;
  bool matchSmaller = true;
  float matchWidthOrHeight = 0.5f;  // 0 = width, 1 = height; used when matchSmaller is false

  // Window pixels per reference pixel for a window of `windowSize` pixels (> 0).
  float scaleFor(glm::vec2 windowSize) const;
};

}  // namespace sb
