#include "platform/core/event.h"

#include "platform/core/object.h"
#include "platform/core/type_registry.h"

namespace sb {

void Event::invoke() const {
  // A binding may destroy or reload things; the list itself belongs to a component that stays
  // alive until the end of the frame, so iterating it by index is safe.
  for (size_t i = 0; i < bindings_.size(); ++i) {
    const Binding& b = bindings_[i];
    if (b.op) {
      if (Component* c = b.target.get()) b.op->call(*c, b.arg);
    } else if (Object* o = b.targetObject.get()) {
      o->setActive(b.activate);
    }
  }
}

}  // namespace sb
