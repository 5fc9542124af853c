/*
 * Answers lookups of component types, fields and operations by exact name, or of types by C++
 * type, and prints a type as text. Lookups scan in registration order and return null when nothing
 * matches. Registry::add fills in a TypeInfo before insert stores it.
 */
#include "platform/core/type_registry.h"

#include <cassert>

namespace sb {

const char* fieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool:
      return "bool";
    case FieldKind::Int:
      return "int";
    case FieldKind::Float:
      return "float";
    case FieldKind::Double:
      return "double";
    case FieldKind::String:
      return "string";
    case FieldKind::Vector:
      return "vector";
    case FieldKind::Rotation:
      return "rotation";
    case FieldKind::Object:
      return "object";
    case FieldKind::Transform:
      return "transform";
    case FieldKind::Component:
      return "component";
    case FieldKind::Clip:
      return "clip";
    case FieldKind::Event:
      return "event";
  }
  // Reached only by a value outside the enumerators, since the switch has no default.
  return "?";
}

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::String:
      return "string";
    case ArgKind::Object:
      return "object";
  }
  return "?";
}

// The pointer aims into the fields vector, so adding a field afterwards can invalidate it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

TypeInfo& Registry::insert(std::unique_ptr<TypeInfo> info) {
  assert(!find(info->name) && "component type registered twice");
  // Growing the vector moves only the owning pointers, so TypeInfo addresses already handed out
  // stay valid.
  types_.push_back(std::move(info));
  return *types_.back();
}

const TypeInfo* Registry::find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const TypeInfo* Registry::find(std::type_index type) const {
  for (const auto& t : types_)
    if (t->cppType == type) return t.get();
  return nullptr;
}

std::string Registry::describe(const TypeInfo& type) {
  std::string out = type.name + "\n";
  for (const auto& f : type.fields) {
    // A component field prints its registered type name: mainMenuScript holding MainMenu gives
    // "field mainMenuScript MainMenu", with "[]" appended for an array.
    std::string kind = f.kind == FieldKind::Component ? f.componentType : fieldKindName(f.kind);
    if (f.array) kind += "[]";
    out += "  field " + f.name + " " + kind + "\n";
  }
  for (const auto& o : type.ops) {
    out += "  op " + o.name;
    // Skipping None avoids a trailing space, as its name is empty.
    if (o.arg != ArgKind::None) out += std::string(" ") + argKindName(o.arg);
    out += "\n";
  }
  return out;
}

}  // namespace sb
