#pragma once
// ChangePath: a junction trigger volume. When an object tagged "Train" enters it, it logs
// "Collide" and fires the ItemEvent on its own object (which the level binds to one of
// GameManager's junction handlers). Other objects are ignored. No fields.

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace sb {
class Collider;
}

namespace game {

class ChangePath : public sb::Component {
 public:
  static constexpr const char* kTypeName = "ChangePath";
  static void describe(sb::TypeBuilder<ChangePath>& t);

  void onTriggerEnter(sb::Collider& other) override;
};

}  // namespace game
