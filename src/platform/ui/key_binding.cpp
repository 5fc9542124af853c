/*
 * Resolves the object a key binding acts on, compares key names and gives the registry the
 * binding's three settable fields.
 */
#include "platform/ui/key_binding.h"

#include <cctype>

#include "platform/core/object.h"
#include "platform/core/type_registry.h"

namespace sb {

bool sameKeyName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Goes through unsigned char because tolower is undefined for negative values, which plain char
  // can yield for non-ASCII bytes.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// An empty target falls back to the object that carries this binding.
Object* KeyBinding::targetObject() const {
  return target ? target.get() : &object();
}

void KeyBinding::describe(TypeBuilder<KeyBinding>& t) {
  t.field("key", &KeyBinding::key);
  t.field("target", &KeyBinding::target);
  t.field("sliderStep", &KeyBinding::sliderStep);
}

}  // namespace sb
