#pragma once
// Off: hides its own object `time` seconds after it starts (the first frame its object is
// active).

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace game {

class Off : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Off";
  static void describe(sb::TypeBuilder<Off>& t);
  // The operations it calls on itself by name (timed calls), named once for describe() too.
  struct Op {
    static constexpr const char* kOffObject = "OffObject";
  };

  float time = 0.0f;  // seconds from start-up until the object hides itself

  // Deactivates this component's object (timed call).
  void OffObject();
  void start() override;
};

}  // namespace game
