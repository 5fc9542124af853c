#pragma once
// Text: one line of text drawn in its object's UI rectangle (a label: money, prices, titles).
//
// Game code writes `text` directly (for example "  $" followed by the balance). The size is
// measured with the UI font (TextMeasurer) in reference pixels and cached until the text, size or
// face changes; headless runs measure the same way. Not a pointer target unless raycastTarget.

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/ui_component.h"
#include "platform/ui/ui_draw_list.h"

namespace sb {

template <class T>
class TypeBuilder;

class Text : public UIComponent {
 public:
  static constexpr const char* kTypeName = "Text";
  static void describe(TypeBuilder<Text>& t);

  std::string text;
  float fontSize = 32.0f;  // reference px (line height the font is rasterised at)
  glm::vec3 color{1.0f};
  float alpha = 1.0f;
  bool bold = false;
  bool raycastTarget = false;
  TextAlign align = TextAlign::Center;

  // Alignment by name as scene files give it: "left", "center" or "right". An unknown name keeps
  // the current alignment and is reported in the log.
  std::string alignment() const;
  void setAlignment(std::string name);

  // Width and height of `text` in reference pixels at fontSize.
  glm::vec2 measuredSize();

  glm::vec4 rgba() const { return {color, alpha}; }

 private:
  // Cache of the last measurement.
  std::string measuredText_;
  float measuredFontSize_ = -1.0f;
  bool measuredBold_ = false;
  glm::vec2 measured_{0.0f};
};

}  // namespace sb
