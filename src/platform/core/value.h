#pragma once
// Value: a field value or an operation argument as the registry, the scene loader, the event
// bindings, timed calls and the scenario runner pass it around.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/object_ref.h"

namespace sb {

class Component;
// Defined by the audio module. A field kind of its own because scene files name clips by sound-bank
// name; the core only passes the pointer along and never needs the type.
class AudioClip;
struct Binding;

// The kinds a registered field can have. Arrays are flagged on the field, not a kind of their own.
enum class FieldKind {
  Bool,
  Int,
  Float,
  Double,
  String,
  Vector,     // glm::vec3
  Rotation,   // glm::quat; degrees (Euler x, y, z) in scene files
  Object,     // Ref<Object>
  Transform,  // Ref<Transform>; the same object reference in scene files
  Component,  // Ref<T> of a registered component type
  Clip,       // const AudioClip*, by sound-bank name
  Event,      // Event: a list of bindings
};

// The argument an operation takes.
enum class ArgKind { None, Int, Float, String, Object };

const char* fieldKindName(FieldKind kind);
const char* argKindName(ArgKind kind);

// One field value. Component references travel as Ref<Component>; arrays as ValueList.
struct ValueList;
using Value =
    std::variant<std::monostate, bool, int32_t, float, double, std::string, glm::vec3, glm::quat,
                 Ref<Object>, Ref<Component>, const AudioClip*, std::vector<Binding>, ValueList>;
struct ValueList {
  std::vector<Value> items;
};

}  // namespace sb
