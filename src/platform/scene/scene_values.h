#pragma once
// ValueParser: reads one component field's JSON value into its description, checked against the
// field's registered kind: plain values (flags, numbers, text, vectors, rotations, sound clips),
// lists of them, object and component references, and event bindings. References are only
// recorded here, by id and scope; scene_references.h binds them once the whole file is read.
// Internal to the loader (see scene_desc.h).

#include <string>

#include "platform/scene/json_tree.h"
#include "platform/scene/scene_desc.h"
#include "platform/scene/scene_faults.h"

namespace sb {

class World;

namespace scene {

// Unity-style Euler degrees: roll about Z, then pitch about X, then yaw about Y.
glm::quat eulerDegrees(const glm::vec3& degrees);

class ValueParser {
 public:
  // Clip names resolve through `world`'s sound bank and type names through its registry; both
  // are only read while a scene loads, so one parser per thread may share them.
  ValueParser(const World& world, SceneFaults& faults) : world_(world), faults_(faults) {}

  // The value of `field` at `path`; ids are looked up later in `scope`. False (with the fault
  // reported) when the value does not fit the field.
  bool parseFieldValue(const FieldInfo& field, JsonValue j, const std::string& file,
                       const Where& path, int scope, ValueDesc& out);
  // [x, y, z] of numbers.
  bool readVec3(JsonValue j, const std::string& file, const Where& path, glm::vec3& out);
  // A number a float can hold (1e300 cannot; one too small to tell from 0 reads as 0).
  bool readFloat(JsonValue j, const std::string& file, const Where& path, float& out);

 private:
  bool parseSingle(const FieldInfo& field, JsonValue j, const std::string& file, const Where& path,
                   int scope, ValueDesc& out);
  bool parsePlainArray(const FieldInfo& field, JsonValue j, const std::string& file,
                       const Where& path, PlainArray& out);
  template <class T>
  bool readArray(const FieldInfo& field, JsonValue j, const std::string& file, const Where& path,
                 PlainArray& out);
  bool parsePlain(const FieldInfo& field, JsonValue j, const std::string& file, const Where& path,
                  Value& out);
  bool parseReference(const FieldInfo& field, JsonValue j, const std::string& file,
                      const Where& path, int scope, ValueDesc& out);
  bool parseBindings(JsonValue j, const std::string& file, const Where& path, int scope,
                     ValueDesc& out);
  bool parseBinding(JsonValue j, const std::string& file, const Where& path, int scope,
                    BindingDesc& b);
  bool parseArg(JsonValue binding, const std::string& file, const Where& path, int scope,
                BindingDesc& b);

  bool outOfFloatRange(const std::string& file, const Where& path);

  const World& world_;
  SceneFaults& faults_;
};

}  // namespace scene

}  // namespace sb
