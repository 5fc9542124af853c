#pragma once
// ReduceSpeedIndicator: a volume that flashes the speed warning for 2 s whenever an object tagged
// "Train" enters, whatever its speed.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Collider;
class Object;
}  // namespace sb

namespace game {

class ReduceSpeedIndicator : public sb::Component {
 public:
  static constexpr const char* kTypeName = "ReduceSpeedIndicator";
  static void describe(sb::TypeBuilder<ReduceSpeedIndicator>& t);
  // The operations it calls on itself by name (timed calls), named once for describe() too.
  struct Op {
    static constexpr const char* kTextOff = "TextOff";
  };

  sb::Ref<sb::Object> reduceSpeedText;  // the warning shown

  // Hides the warning (timed call).
  void TextOff();
  void onTriggerEnter(sb::Collider& other) override;
};

}  // namespace game
