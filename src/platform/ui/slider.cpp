/*
 * Keeps min_ <= value_ <= max_ by having each setter restore that order before it returns. The
 * bounds and value are registered as properties, so writes by name run the same setters.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/type_registry.h"

namespace sb {

void Slider::setMinValue(float v) {
  // NaN fails every comparison, so std::clamp would pass it straight through.
  if (std::isnan(v)) return;
  min_ = v;
  // std::clamp needs ordered bounds: with 0..1, a new minimum of 5 makes the range 5..5 and the
  // value 5.
  if (max_ < min_) max_ = min_;
  value_ = std::clamp(value_, min_, max_);
}

void Slider::setMaxValue(float v) {
  if (std::isnan(v)) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  value_ = std::clamp(value_, min_, max_);
}

void Slider::setValue(float v) {
  if (std::isnan(v)) return;
  value_ = std::clamp(v, min_, max_);
}

float Slider::normalized() const {
  // Equal bounds would divide zero by zero.
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::describe(TypeBuilder<Slider>& t) {
  t.property("minValue", &Slider::minValue, &Slider::setMinValue);
  t.property("maxValue", &Slider::maxValue, &Slider::setMaxValue);
  t.property("value", &Slider::value, &Slider::setValue);
  t.field("interactable", &Slider::interactable);
  t.field("vertical", &Slider::vertical);
  t.field("onValueChanged", &Slider::onValueChanged);
  t.field("trackColor", &Slider::trackColor);
  t.field("fillColor", &Slider::fillColor);
  t.field("handleColor", &Slider::handleColor);
  t.field("handleSize", &Slider::handleSize);
}

}  // namespace sb
