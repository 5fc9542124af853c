/*
 * Resolves the object a key acts on, which UIModule::keyEvent asks for at each fresh press, and
 * registers the binding's fields.
 */
#include "platform/ui/key_binding.h"

#include "platform/core/object.h"
#include "platform/core/type_registry.h"

namespace sb {

Object* KeyBinding::targetObject() const {
  return target ? target.get() : &object();
}

void KeyBinding::describe(TypeBuilder<KeyBinding>& t) {
  t.field("key", &KeyBinding::key);
  t.field("target", &KeyBinding::target);
  t.field("sliderStep", &KeyBinding::sliderStep);
}

}  // namespace sb
