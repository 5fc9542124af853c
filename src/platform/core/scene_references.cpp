/*
 * Turns the textual ids held in a parsed scene description into indices into its object list. The
 * walk visits each component field, descends into lists and event arguments, and looks ids up
 * through nested scopes. Objects and scopes must be complete first, because an id may name an
 * object that comes later.
 */
#include "platform/core/scene_references.h"

namespace sb::scene {

// For "lamp.bulb", the nearest scope outward with an instance "lamp" is chosen, then "bulb" is
// looked up from that instance's scope. Inner ids hide outer ones; -1 means not found.
int ReferenceResolver::lookup(const std::string& ref, int scope) const {
  const auto dot = ref.find('.');
  if (dot != std::string::npos) {
    const std::string head = ref.substr(0, dot);
    for (int s = scope; s >= 0; s = scopes_[s].parent) {
      auto inst = scopes_[s].instances.find(head);
      if (inst != scopes_[s].instances.end()) return lookup(ref.substr(dot + 1), inst->second);
    }
    return -1;
  }
  for (int s = scope; s >= 0; s = scopes_[s].parent) {
    auto it = scopes_[s].ids.find(ref);
    if (it != scopes_[s].ids.end()) return it->second;
  }
  return -1;
}

bool ReferenceResolver::hasComponent(int object, const TypeInfo* type) const {
  for (const auto& c : desc_.objects[object].components)
    if (c.type == type) return true;
  return false;
}

void ReferenceResolver::resolveTarget(const std::string& ref, int scope, const TypeInfo* component,
                                      const std::string& where, int& out) {
  out = lookup(ref, scope);
  if (out < 0) {
    faults_.addLine(where + ": no object with id \"" + ref + "\"");
  } else if (component && !hasComponent(out, component)) {
    faults_.addLine(where + ": object \"" + ref + "\" has no " + component->name);
    // Back to -1, so an object lacking the required component counts as unresolved.
    out = -1;
  }
}

void ReferenceResolver::resolveValue(ValueDesc& v) {
  switch (v.kind) {
    case ValueDesc::Kind::ObjectRef:
    case ValueDesc::Kind::ComponentRef:
      // An empty reference is left unset and is no fault.
      if (v.link && !v.link->ref.empty())
        resolveTarget(v.link->ref, v.link->scope, v.link->component, v.link->where, v.link->object);
      break;
    case ValueDesc::Kind::Bindings:
      if (!v.link) break;
      for (auto& b : v.link->bindings) {
        resolveTarget(b.ref, b.scope, b.component, b.where, b.object);
        // An argument can itself be a reference.
        if (b.arg) resolveValue(*b.arg);
      }
      break;
    case ValueDesc::Kind::List:
      if (v.link)
        for (auto& item : v.link->items) resolveValue(item);
      break;
    case ValueDesc::Kind::Plain:
    case ValueDesc::Kind::Array:
      break;
  }
}

void ReferenceResolver::resolveAll() {
  for (auto& o : desc_.objects)
    for (auto& c : o.components)
      for (auto& f : c.fields) resolveValue(f.value);
}

}  // namespace sb::scene
