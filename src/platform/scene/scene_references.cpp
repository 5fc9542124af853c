#include "platform/scene/scene_references.h"

namespace sb::scene {

int ReferenceResolver::lookup(std::string_view ref, int scope) {
  // Each head of "inst.inner.id" names a prefab instance seen from the current scope; a loop,
  // as a reference may hold any number of dots.
  for (size_t dot = ref.find('.'); dot != std::string_view::npos; dot = ref.find('.')) {
    scope = findIn(&Scope::instances, ref.substr(0, dot), scope);
    if (scope < 0) return -1;
    if (scopes_[scope].deferred >= 0) readPart(scopes_[scope].deferred);
    ref = ref.substr(dot + 1);
  }
  return findIn(&Scope::ids, ref, scope);
}

int ReferenceResolver::findIn(const std::map<std::string, int, std::less<>> Scope::*names,
                              std::string_view name, int scope) const {
  for (int s = scope; s >= 0; s = scopes_[s].parent) {
    const auto& map = scopes_[s].*names;
    if (auto it = map.find(name); it != map.end()) return it->second;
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
  // A component of a deferred part's root comes with the part.
  if (out >= 0 && component && desc_.objects[out].deferred) readPart(out);
  if (out < 0) {
    faults_.addLine(where + ": no object with id " + quotedText(ref));
  } else if (component && !hasComponent(out, component)) {
    faults_.addLine(where + ": object " + quotedText(ref) + " has no " + component->name);
    out = -1;
  }
}

void ReferenceResolver::resolveValue(ValueDesc& v) {
  switch (v.kind) {
    case ValueDesc::Kind::ObjectRef:
    case ValueDesc::Kind::ComponentRef:
      if (v.link && !v.link->ref.empty())
        resolveTarget(v.link->ref, v.link->scope, v.link->component, v.link->where, v.link->object);
      break;
    case ValueDesc::Kind::Bindings:
      if (!v.link) break;
      for (auto& b : v.link->bindings) {
        resolveTarget(b.ref, b.scope, b.component, b.where, b.object);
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

void ReferenceResolver::readPart(int object) {
  readPart_(object);
  // Its root is resolved now unless the walk has it still ahead; its other objects are new.
  if (static_cast<size_t>(object) < next_) partRoots_.push_back(object);
}

void ReferenceResolver::resolveObject(int index) {
  // By index: reading a part appends objects. A value stays where it is meanwhile (each
  // object's components keep their storage when the objects move).
  for (auto& c : desc_.objects[index].components)
    for (auto& f : c.fields) resolveValue(f.value);
}

void ReferenceResolver::resolve(int root, size_t from) {
  if (root >= 0) partRoots_.push_back(root);
  next_ = from;
  for (size_t i = from;; ++i) {
    while (!partRoots_.empty()) {
      const int r = partRoots_.back();
      partRoots_.pop_back();
      resolveObject(r);
    }
    if (i >= desc_.objects.size()) break;
    next_ = i + 1;
    resolveObject(static_cast<int>(i));
  }
}

}  // namespace sb::scene
