#pragma once
// The scene loader's descriptions: what a checked scene file becomes before any object exists.
// The parser (scene_parser.h) fills them, reference resolution (scene_references.h) binds their
// references to object indices, and SceneLoader::instantiate moves their values into the world.
// Internal to the loader: nothing outside src/platform/scene/scene_*.cpp includes this.
//
// Objects are one flat array in creation order (a parent before its children); references and
// bindings name objects by index into it. Ids live in scopes: the file's own, then one per prefab
// instance, each knowing the scope that placed it.

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"
#include "platform/core/value.h"
#include "platform/scene/json_tree.h"

namespace sb {

class Object;

namespace scene {

class LoadTally;
struct ValueDesc;

struct BindingDesc {
  std::string ref;  // target object id, resolved to `object`
  int scope = 0;
  int object = -1;
  const TypeInfo* component = nullptr;  // call form
  const OpInfo* op = nullptr;
  std::shared_ptr<ValueDesc> arg;
  bool activate = false;  // activation form when op is null
  std::string where;
};

// A list of plain values as the field holds it (see FieldInfo::moveArray).
using PlainArray =
    std::variant<std::monostate, std::vector<bool>, std::vector<int32_t>, std::vector<float>,
                 std::vector<double>, std::vector<std::string>, std::vector<glm::vec3>,
                 std::vector<glm::quat>, std::vector<const AudioClip*>>;

// What only references, bindings and lists carry.
struct ValueLink {
  std::string ref;  // for references
  int scope = 0;
  int object = -1;  // resolved target
  const TypeInfo* component = nullptr;
  std::vector<BindingDesc> bindings;
  std::vector<ValueDesc> items;
  PlainArray array;   // for Kind::Array
  std::string where;  // FILE: PATH, for reference faults
};

// One field's value as read. Most values of a level are plain (a mesh name, a colour, a flag),
// so the links the other kinds need are kept out of line and a plain value stays small.
struct ValueDesc {
  enum class Kind { Plain, ObjectRef, ComponentRef, Bindings, List, Array } kind = Kind::Plain;
  Value plain;
  std::unique_ptr<ValueLink> link;  // null until a reference, binding or list item needs it
  ValueLink& more() {
    if (!link) link = std::make_unique<ValueLink>();
    return *link;
  }
};

struct FieldDesc {
  const FieldInfo* field;
  ValueDesc value;
};

struct ComponentDesc {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  std::vector<FieldDesc> fields;
};

// A prefab instance placed inactive, left unread until its object is first active (see
// scene_loader.h): what its parse needs then. The object stands for the instance meanwhile.
struct DeferredPart {
  std::string prefab;
  std::string file;   // the placing file, for messages
  std::string where;  // the instance's place in it
  int scope = 0;      // the placing file's scope
  int inner = 0;      // the instance's own scope, kept empty until then
  int depth = 0;
  std::vector<std::string> openPrefabs;  // the prefab files it sits in, for cycles
  std::shared_ptr<const JsonTree> tree;  // the placing file's, for the instance's overrides
  JsonValue instance;
};

struct ObjectDesc {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  std::vector<ComponentDesc> components;
  std::vector<int> children;
  int parent = -1;
  std::unique_ptr<DeferredPart> deferred;  // set while the instance it stands for is unread
  // Which of name, tag and transform parts its instance gave (kName...), once a deferred part is
  // read: the object already has those, and may have changed them since.
  uint8_t placed = 0;
  static constexpr uint8_t kName = 1, kTag = 2, kPosition = 4, kRotation = 8, kScale = 16;
};

struct Scope {
  int parent = -1;
  std::map<std::string, int, std::less<>> ids;        // id -> object index
  std::map<std::string, int, std::less<>> instances;  // id of a prefab instance -> its scope
  int deferred = -1;  // the object of an instance whose prefab is not read yet
};

// Where a value sits in its file ("objects[3].components[1].speed"), spelled out only when a
// fault names it: a scene has hundreds of thousands of places and a string for each would cost
// more than the rest of its reading.
struct Where {
  const Where* parent = nullptr;
  std::string_view key;                  // a member's key; empty for an array element
  long index = -1;                       // an array element's index
  const std::string* spelled = nullptr;  // a place spelled out before (a deferred part's)

  Where member(std::string_view k) const { return Where{this, k, -1}; }
  Where element(size_t i) const { return Where{this, {}, static_cast<long>(i)}; }
  std::string str() const;
};

}  // namespace scene

struct SceneDesc {
  std::vector<scene::ObjectDesc> objects;
  std::vector<int> roots;
  // Kept with a scene whose deferred parts are read later: the ids they may name, the limits
  // they count against, and the object made for each description.
  std::vector<scene::Scope> scopes;
  std::shared_ptr<scene::LoadTally> tally;
  std::vector<Ref<Object>> made;
  bool hasDeferred() const;
};

namespace scene {

// One prefab file read and parsed on its own, as a prefab instance in the scene would be: its
// objects from index 0, its scopes from index 0 (the prefab's own), its faults in order.
struct PrefabParse {
  std::string unreadable;  // why the file was not read ("cannot open prefab ..."); empty if read
  int root = -1;
  SceneDesc desc;
  std::vector<Scope> scopes;
  std::vector<std::string> errors;
  size_t unshownErrors = 0;    // faults past SceneLimits::kFaults, counted only
  std::exception_ptr failure;  // thrown on a worker; rethrown where the serial parse would be
};

}  // namespace scene

}  // namespace sb
