#pragma once
// Text: one line of text drawn in its object's UI rectangle (a label: money, prices, titles).
//
// A scene names its text by `key`, the text's key in the language tables (texts.h): the label
// shows that text in the language being read, and shows it anew when the language changes. Game
// code writes `text` directly instead (a balance, a count-down), from the tables too. The size is
// measured with the UI font (TextMeasurer) in reference pixels and cached until the text, size or
// face changes; headless runs measure the same way. Not a pointer target unless raycastTarget.

#include <cstdint>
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
  // The key in the language tables ("" = `text` is written by code and kept as it is).
  std::string key() const { return key_; }
  void setKey(std::string key);
  // Writes the key's text in the language in use (the UI module calls it when that changes).
  void showKeyText();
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
  std::string key_;
  // Cache of the last measurement.
  std::string measuredText_;
  float measuredFontSize_ = -1.0f;
  bool measuredBold_ = false;
  uint32_t measuredFace_ = 0;
  glm::vec2 measured_{0.0f};
};

}  // namespace sb
