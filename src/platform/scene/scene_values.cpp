/*
 * Turns JSON values into ValueDesc records, with field.kind choosing the path at each level.
 * parseFieldValue splits arrays from single values, and plain kinds end in parsePlain while
 * references and event bindings have parsers of their own. A failing step adds its fault to the
 * shared faults_ and returns false, so a caller passes the result on without reporting again.
 * References leave here as an id, a scope and a place; ReferenceResolver later fills in the object
 * index from them, so nothing here needs the named object to have been read yet.
 */
#include "platform/scene/scene_values.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/world.h"

namespace sb::scene {

namespace {

// A plain value kind: one that never refers to another object of the file.
bool isPlainKind(FieldKind kind) {
  // Decides between one typed vector (Kind::Array) and a list of ValueDesc (Kind::List) in
  // parseFieldValue. ReferenceResolver does not look inside an Array, so a kind that holds a
  // reference must be excluded here or it would stay unbound.
  return kind != FieldKind::Object && kind != FieldKind::Transform &&
         kind != FieldKind::Component && kind != FieldKind::Event;
}

// Whether a float can hold `d` (one too small to tell from 0 reads as 0).
bool fitsFloat(double d) {
  // The limit itself passes. Infinity and NaN both fail, since a comparison with NaN is false.
  return std::fabs(d) <= std::numeric_limits<float>::max();
}

}  // namespace

// Quaternion products apply the rightmost factor first, so the order of the factors matters. With
// degrees (90, 90, 0) the +Z axis is pitched to -Y and the yaw then leaves it there; with the two
// swapped it would end at +X.
glm::quat eulerDegrees(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Leaves `out` untouched unless all three numbers are good. parsePlain uses it for both vectors
// and rotations.
bool ValueParser::readVec3(JsonValue j, const std::string& file, const Where& path,
                           glm::vec3& out) {
  if (j.isArray() && j.size() == 3) {
    // Held as doubles until checked, because converting a double beyond the float range to float
    // is undefined.
    double xyz[3];
    int n = 0;
    for (JsonValue c : j) {
      // Leaves n below 3, so [1, "a", 3] stops at n = 1 and falls through to the "expected vector"
      // fault below.
      if (!c.isNumber()) break;
      xyz[n++] = c.asDouble();
    }
    if (n == 3) {
      // The fault names the single element: [0, 1e300, 0] is reported at element 1.
      for (size_t i = 0; i < 3; ++i)
        if (!fitsFloat(xyz[i])) return outOfFloatRange(file, path.element(i));
      out = {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])};
      return true;
    }
  }
  faults_.add(file, path, std::string("expected vector [x, y, z], got ") + j.typeName());
  return false;
}

bool ValueParser::readFloat(JsonValue j, const std::string& file, const Where& path, float& out) {
  if (!j.isNumber()) return faults_.expected("float", j, file, path);
  const double d = j.asDouble();
  if (!fitsFloat(d)) return outOfFloatRange(file, path);
  out = static_cast<float>(d);
  return true;
}

// Returns false so that a reader can report and fail in one return statement.
bool ValueParser::outOfFloatRange(const std::string& file, const Where& path) {
  faults_.add(file, path, "number out of the float range");
  return false;
}

bool ValueParser::parseFieldValue(const FieldInfo& field, JsonValue j, const std::string& file,
                                  const Where& path, int scope, ValueDesc& out) {
  // An event field is a list by nature: parseBindings walks the JSON array itself, so the array
  // flag must not split it here first.
  if (!field.array || field.kind == FieldKind::Event)
    return parseSingle(field, j, file, path, scope, out);
  if (!j.isArray()) return faults_.expected("an array", j, file, path);
  bool ok = true;
  size_t i = 0;
  if (isPlainKind(field.kind)) {
    out.kind = ValueDesc::Kind::Array;
    return parsePlainArray(field, j, file, path, out.more().array);
  }
  // An empty list never reaches more() in this loop, which is why ReferenceResolver tests the link
  // before it walks the items.
  out.kind = ValueDesc::Kind::List;
  // A bad item is dropped and the loop goes on, so one load reports the faults of all items. The
  // index advances for bad items too, so paths keep counting positions in the file.
  for (JsonValue item : j) {
    ValueDesc d;
    if (parseSingle(field, item, file, path.element(i++), scope, d))
      out.more().items.push_back(std::move(d));
    else
      ok = false;
  }
  return ok;
}

// A list of plain values, straight into the vector type its field holds.
bool ValueParser::parsePlainArray(const FieldInfo& field, JsonValue j, const std::string& file,
                                  const Where& path, PlainArray& out) {
  // Each type must be the one parsePlain stores for that kind, since readArray takes it back out
  // with std::get. A new plain kind needs a case in both switches; without one it fails here with
  // no fault reported.
  switch (field.kind) {
    case FieldKind::Bool:
      return readArray<bool>(field, j, file, path, out);
    case FieldKind::Int:
      return readArray<int32_t>(field, j, file, path, out);
    case FieldKind::Float:
      return readArray<float>(field, j, file, path, out);
    case FieldKind::Double:
      return readArray<double>(field, j, file, path, out);
    case FieldKind::String:
      return readArray<std::string>(field, j, file, path, out);
    case FieldKind::Vector:
      return readArray<glm::vec3>(field, j, file, path, out);
    case FieldKind::Rotation:
      return readArray<glm::quat>(field, j, file, path, out);
    case FieldKind::Clip:
      return readArray<const AudioClip*>(field, j, file, path, out);
    default:
      return false;
  }
}

// Parses each item through parsePlain, so array elements obey the same checks as single values.
// `out` receives the good items even when the result is false; for [1, "x", 3] as ints it holds 1
// and 3, with a fault at element 1.
template <class T>
bool ValueParser::readArray(const FieldInfo& field, JsonValue j, const std::string& file,
                            const Where& path, PlainArray& out) {
  std::vector<T> items;
  items.reserve(j.size());
  bool ok = true;
  size_t i = 0;
  for (JsonValue item : j) {
    Value v;
    // std::get throws if the variant holds another type than T, so T has to match the field's kind
    // exactly.
    if (parsePlain(field, item, file, path.element(i++), v))
      items.push_back(std::get<T>(std::move(v)));
    else
      ok = false;
  }
  out = std::move(items);
  return ok;
}

bool ValueParser::parseSingle(const FieldInfo& field, JsonValue j, const std::string& file,
                              const Where& path, int scope, ValueDesc& out) {
  switch (field.kind) {
    case FieldKind::Object:
    case FieldKind::Transform:
    case FieldKind::Component:
      return parseReference(field, j, file, path, scope, out);
    case FieldKind::Event:
      return parseBindings(j, file, path, scope, out);
    default:
      return parsePlain(field, j, file, path, out.plain);
  }
}

// A value of a plain kind (see isPlainKind).
bool ValueParser::parsePlain(const FieldInfo& field, JsonValue j, const std::string& file,
                             const Where& path, Value& out) {
  switch (field.kind) {
    case FieldKind::Bool:
      if (!j.isBool()) return faults_.expected("bool", j, file, path);
      out = j.asBool();
      return true;
    case FieldKind::Int:
      if (!j.isInteger()) return faults_.expected("int", j, file, path);
      // Checked on the wider integer before the cast: 2147483647 is accepted, 2147483648 is a
      // fault.
      if (j.asInt() < INT32_MIN || j.asInt() > INT32_MAX) {
        faults_.add(file, path, "integer out of the 32-bit range");
        return false;
      }
      out = static_cast<int32_t>(j.asInt());
      return true;
    case FieldKind::Float:
      float f;
      if (!readFloat(j, file, path, f)) return false;
      out = f;
      return true;
    case FieldKind::Double:
      if (!j.isNumber()) return faults_.expected("double", j, file, path);
      out = j.asDouble();
      return true;
    case FieldKind::String:
      if (!j.isString()) return faults_.expected("string", j, file, path);
      out = std::string(j.asString());
      return true;
    case FieldKind::Vector: {
      glm::vec3 v;
      if (!readVec3(j, file, path, v)) return false;
      out = v;
      return true;
    }
    case FieldKind::Rotation: {
      glm::vec3 v;
      if (!readVec3(j, file, path, v)) return false;
      out = eulerDegrees(v);
      return true;
    }
    case FieldKind::Clip: {
      if (j.isNull()) {
        // The cast makes the value hold the clip pointer type, the one readArray asks for. Null is
        // a valid "no clip", unlike an unknown name, which is a fault.
        out = static_cast<const AudioClip*>(nullptr);
        return true;
      }
      if (!j.isString()) return faults_.expected("clip name", j, file, path);
      const std::string name(j.asString());
      const AudioClip* clip = world_.findClip(name);
      if (!clip) {
        faults_.add(file, path, "no sound clip named " + quotedText(name));
        return false;
      }
      out = clip;
      return true;
    }
    default:
      return false;
  }
}

bool ValueParser::parseReference(const FieldInfo& field, JsonValue j, const std::string& file,
                                 const Where& path, int scope, ValueDesc& out) {
  // A null reference gets its kind but no link, and ReferenceResolver skips a reference without
  // one.
  if (j.isNull()) {
    out.kind = field.kind == FieldKind::Component ? ValueDesc::Kind::ComponentRef
                                                  : ValueDesc::Kind::ObjectRef;
    return true;
  }
  const JsonValue ref = j.find("ref");
  if (!j.isObject() || !ref.isString())
    return faults_.expected("a reference {\"ref\": \"id\"}", j, file, path);
  // `where` names the place in reference faults only, so only references carry it: plain
  // values (most of a level's thousands) do without the string.
  out.more().where = SceneFaults::place(file, path);
  // Reached through link directly, which relies on the more() call above having created it.
  out.link->ref = ref.asString();
  out.link->scope = scope;
  const JsonValue component = j.find("component");
  if (field.kind != FieldKind::Component) {
    // An object's transform is the object itself here; "Transform" may be named for clarity.
    if (component.valid() && component.asString() != "Transform") {
      faults_.add(file, path, "expected an object reference, got a component reference");
      return false;
    }
    out.kind = ValueDesc::Kind::ObjectRef;
    return true;
  }
  out.kind = ValueDesc::Kind::ComponentRef;
  // The field's registered type is the default; a "component" in the file replaces it.
  std::string typeName = field.componentType;
  if (component.valid()) {
    if (!component.isString()) return faults_.expected("a component type name", j, file, path);
    typeName = component.asString();
  }
  // Kept for ReferenceResolver, which checks that the object found really has this component.
  out.link->component = world_.registry().find(typeName);
  if (!out.link->component) {
    faults_.add(file, path, "unknown component type " + quotedText(typeName));
    return false;
  }
  return true;
}

bool ValueParser::parseBindings(JsonValue j, const std::string& file, const Where& path, int scope,
                                ValueDesc& out) {
  out.kind = ValueDesc::Kind::Bindings;
  // Null means no bindings: the kind is set, no link is made, and the resolver passes over it.
  if (j.isNull()) return true;
  if (!j.isArray()) return faults_.expected("an array of bindings", j, file, path);
  bool ok = true;
  size_t i = 0;
  for (JsonValue item : j) {
    BindingDesc b;
    if (parseBinding(item, file, path.element(i++), scope, b))
      out.more().bindings.push_back(std::move(b));
    else
      ok = false;
  }
  return ok;
}

bool ValueParser::parseBinding(JsonValue j, const std::string& file, const Where& path, int scope,
                               BindingDesc& b) {
  const JsonValue target = j.find("target");
  if (!j.isObject() || !target.isObject() || !target.find("ref").isString())
    return faults_.expected("a binding {\"target\": {\"ref\": ...}, ...}", j, file, path);
  // Run before anything is stored, so a misspelt key such as "agr" is reported instead of being
  // silently ignored.
  for (JsonValue member : j) {
    const std::string_view k = member.key();
    if (k != "target" && k != "call" && k != "arg" && k != "activate") {
      faults_.add(file, path.member(k), "unknown key");
      return false;
    }
  }
  // The resolver's faults concern the target, so the recorded place is the "target" member and not
  // the whole binding.
  const Where at = path.member("target");
  b.ref = target.find("ref").asString();
  b.scope = scope;
  b.where = SceneFaults::place(file, at);
  // An activate binding is complete at this point. Its component stays unset, so the resolver only
  // looks for the object and demands no component of it.
  if (const JsonValue activate = j.find("activate"); activate.valid()) {
    if (!activate.isBool()) return faults_.expected("bool", activate, file, path);
    b.activate = activate.asBool();
    return true;
  }
  const JsonValue call = j.find("call");
  if (!call.isString()) {
    faults_.add(file, path, "a binding needs \"call\" or \"activate\"");
    return false;
  }
  const JsonValue component = target.find("component");
  if (!component.isString()) {
    faults_.add(file, at, "a call binding names its \"component\"");
    return false;
  }
  const std::string typeName(component.asString());
  b.component = world_.registry().find(typeName);
  if (!b.component) {
    faults_.add(file, at.member("component"), "unknown component type " + quotedText(typeName));
    return false;
  }
  const std::string opName(call.asString());
  // Operations are looked up on the component type, so the type has to be known first. The
  // operation found also decides which argument parseArg accepts.
  b.op = b.component->op(opName);
  if (!b.op) {
    faults_.add(file, path.member("call"), typeName + " has no operation " + quotedText(opName));
    return false;
  }
  return parseArg(j, file, path.member("arg"), scope, b);
}

bool ValueParser::parseArg(JsonValue binding, const std::string& file, const Where& path, int scope,
                           BindingDesc& b) {
  const JsonValue a = binding.find("arg");
  const bool has = a.valid() && !a.isNull();
  // Made for every call binding, even for an operation without argument. The more() call below
  // also creates the link that an object argument writes its ref and scope into.
  b.arg = std::make_shared<ValueDesc>();
  b.arg->more().where = SceneFaults::place(file, path);
  if (b.op->arg == ArgKind::None) {
    if (has) faults_.add(file, path, b.op->name + " takes no argument");
    return !has;
  }
  switch (b.op->arg) {
    case ArgKind::Int:
      if (!a.isInteger()) return faults_.expected("int", a, file, path);
      if (a.asInt() < INT32_MIN || a.asInt() > INT32_MAX) {
        faults_.add(file, path, "integer out of the 32-bit range");
        return false;
      }
      b.arg->plain = static_cast<int32_t>(a.asInt());
      return true;
    case ArgKind::Float:
      float f;
      if (!readFloat(a, file, path, f)) return false;
      b.arg->plain = f;
      return true;
    case ArgKind::String:
      if (!a.isString()) return faults_.expected("string", a, file, path);
      b.arg->plain = std::string(a.asString());
      return true;
    case ArgKind::Object: {
      b.arg->kind = ValueDesc::Kind::ObjectRef;
      // A missing or null object argument is allowed: the link exists but its ref stays empty, and
      // the resolver skips an empty ref.
      if (!has) return true;
      const JsonValue ref = a.find("ref");
      if (!a.isObject() || !ref.isString())
        return faults_.expected("a reference {\"ref\": \"id\"}", a, file, path);
      b.arg->link->ref = ref.asString();
      b.arg->link->scope = scope;
      return true;
    }
    // Not reached, as an operation without argument has already returned before the switch.
    case ArgKind::None:
      break;
  }
  return false;
}

}  // namespace sb::scene
