/*
 * Keeps a label's string, alignment and measured size. A non-empty key fills the string from the
 * world's language tables, both when the key is set and whenever showKeyText runs again. Measuring
 * goes through the UI module's measurer, so the cached size belongs to the face that module uses.
 */
#include "platform/ui/text.h"

#include <memory>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/ui_module.h"

namespace sb {

std::string Text::alignment() const {
  switch (align) {
    case TextAlign::Left:
      return "left";
    case TextAlign::Right:
      return "right";
    case TextAlign::Center:
      break;
  }
  return "center";
}

void Text::setAlignment(std::string name) {
  if (name == "left") {
    align = TextAlign::Left;
  } else if (name == "center" || name == "centre") {
    align = TextAlign::Center;
  } else if (name == "right") {
    align = TextAlign::Right;
  } else {
    world().log().write("Text on \"" + object().name() + "\": unknown alignment \"" + name +
                        "\" (use left, center or right); kept " + alignment());
  }
}

void Text::setKey(std::string key) {
  key_ = std::move(key);
  showKeyText();
}

// With an empty key the string stays as it is, so text written by code survives a language change.
void Text::showKeyText() {
  if (!key_.empty()) text = texts(world()).text(key_);
}

glm::vec2 Text::measuredSize() {
  TextMeasurer* m = nullptr;
  if (auto* ui = world().module<UIModule>()) m = &ui->measurer();
  if (!m) {
    // No UI module in this world: measure with a private measurer (tests, tools).
    static TextMeasurer standalone;
    m = &standalone;
  }
  // The face counter is compared as well because a change of family alters the size while text,
  // size and weight stay equal. The initial size of -1 makes the first call measure for any real
  // font size.
  if (measuredFontSize_ == fontSize && measuredBold_ == bold && measuredText_ == text &&
      measuredFace_ == m->faceChanges())
    return measured_;
  measured_ = m->measure(text, fontSize, bold);
  measuredText_ = text;
  measuredFontSize_ = fontSize;
  measuredBold_ = bold;
  measuredFace_ = m->faceChanges();
  return measured_;
}

void Text::describe(TypeBuilder<Text>& t) {
  t.field("text", &Text::text);
  t.property("key", &Text::key, &Text::setKey);
  t.field("fontSize", &Text::fontSize);
  t.field("color", &Text::color);
  t.field("alpha", &Text::alpha);
  t.field("bold", &Text::bold);
  t.property("alignment", &Text::alignment, &Text::setAlignment);
  t.field("raycastTarget", &Text::raycastTarget);
}

}  // namespace sb
