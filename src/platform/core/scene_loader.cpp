#include "platform/core/scene_loader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"

// Sections: 1. descriptions  2. the parser (objects, prefabs, values)  3. reference resolution
//           4. instantiation

namespace sb {

using json = nlohmann::json;

// --- 1. Descriptions ---------------------------------------------------------------------------

namespace {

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

// What only references, bindings and lists carry.
struct ValueLink {
  std::string ref;  // for references
  int scope = 0;
  int object = -1;  // resolved target
  const TypeInfo* component = nullptr;
  std::vector<BindingDesc> bindings;
  std::vector<ValueDesc> items;
  std::string where;  // FILE: PATH, for reference faults
};

// One field's value as read. Most values of a level are plain (a mesh name, a colour, a flag):
// they keep their links out of line, which took a plain value from 176 bytes to 56 and the
// driving scene's description (36,000 objects, ~4 fields each) down by ~17 MB at its peak.
struct ValueDesc {
  enum class Kind { Plain, ObjectRef, ComponentRef, Bindings, List } kind = Kind::Plain;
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
};

struct Scope {
  int parent = -1;
  std::map<std::string, int> ids;        // id -> object index
  std::map<std::string, int> instances;  // id of a prefab instance -> its scope
};

std::string join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

std::string indexed(const std::string& path, const std::string& key, size_t i) {
  return join(path, key) + "[" + std::to_string(i) + "]";
}

const char* jsonTypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer";
    case json::value_t::number_float:
      return "number";
    case json::value_t::string:
      return "string";
    case json::value_t::array:
      return "array";
    case json::value_t::object:
      return "object";
    default:
      return "value";
  }
}

// Unity-style Euler degrees: roll about Z, then pitch about X, then yaw about Y.
glm::quat eulerDegrees(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

}  // namespace

struct SceneDesc {
  std::vector<ObjectDesc> objects;
  std::vector<int> roots;
};

bool readTextFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

// --- 2. The parser -------------------------------------------------------------------------------

namespace {

// One prefab file read and parsed on its own, as parsePrefabInstance would: its objects from
// index 0, its scopes from index 0 (the prefab's own), its faults in order.
struct PrefabParse {
  bool opened = false;
  int root = -1;
  SceneDesc desc;
  std::vector<Scope> scopes;
  std::vector<std::string> errors;
  std::exception_ptr failure;  // thrown on the worker; rethrown where the serial parse would be
};

class Parser {
 public:
  Parser(World& world, std::vector<std::string>& errors) : world_(world), errors_(errors) {}

  SceneDescPtr parseSceneText(const std::string& text, const std::string& file) {
    json doc;
    if (!parseJson(text, file, doc)) return nullptr;
    SceneDescPtr desc(new SceneDesc());
    desc_ = desc.get();
    scopes_.push_back(Scope{});
    startPrefabReads(doc);
    if (!doc.is_object()) {
      fault(file, "", std::string("expected an object with \"objects\", got ") + jsonTypeName(doc));
      return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "objects") fault(file, it.key(), "unknown key");
    const json* objects = doc.contains("objects") ? &doc["objects"] : nullptr;
    if (!objects || !objects->is_array()) {
      fault(file, "objects", "expected an array of objects");
    } else {
      for (size_t i = 0; i < objects->size(); ++i) {
        int index = parseObject((*objects)[i], file, indexed("", "objects", i), 0, -1);
        if (index >= 0) desc->roots.push_back(index);
      }
    }
    resolveAll();
    if (!errors_.empty()) return nullptr;
    return desc;
  }

  // Reads and parses one prefab file on its own (any thread: the registry and the sound bank are
  // only read while a scene loads).
  static void parsePrefabFile(World& world, const std::string& prefab, PrefabParse& out) {
    std::string text;
    if (!readTextFile(world.assetsDir() + "/" + prefab, text)) return;
    out.opened = true;
    Parser sub(world, out.errors);
    sub.desc_ = &out.desc;
    sub.scopes_.push_back(Scope{});
    sub.openPrefabs_.push_back(prefab);
    json pj;
    if (!sub.parseJson(text, prefab, pj)) return;
    out.root = sub.parseObject(pj, prefab, "", 0, -1);
    out.scopes = std::move(sub.scopes_);
  }

 private:
  // --- Prefabs read ahead ----------------------------------------------------------------------
  // The game's driving scene places its twenty levels as prefabs, ~8 MB of JSON and 36,000
  // objects; parsing them one after the other took ~300 ms. The scene's own prefab instances are
  // found first and parsed on worker threads, in file order; parsePrefabInstance then takes each
  // one's result when it gets there and appends it, renumbered, exactly where the serial parse
  // would have put it, with the same faults in the same order. Prefabs inside prefabs are parsed
  // by the worker that parses their parent. A few workers, not one per file: each holds a whole
  // JSON document while it works, and the documents are the load's peak of memory.
  static constexpr size_t kReadAheadFrom = 12;
  struct Ahead {
    std::string prefab;
    std::shared_ptr<PrefabParse> result;
    std::shared_future<void> done;
  };

  static void findPrefabs(const json& j, std::vector<std::string>& out) {
    if (!j.is_object()) return;
    if (j.contains("prefab")) {
      if (j["prefab"].is_string() && safeRelativePath(j["prefab"].get<std::string>()))
        out.push_back(j["prefab"].get<std::string>());
      return;
    }
    auto children = j.find("children");
    if (children != j.end() && children->is_array())
      for (const json& c : *children) findPrefabs(c, out);
  }

  void startPrefabReads(const json& doc) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) return;
    std::vector<std::string> prefabs;
    for (const json& o : doc["objects"]) findPrefabs(o, prefabs);
    // A menu's handful of small prefabs parse in less time than it takes to start and wake
    // workers on a busy machine (measured: 2 ms serial, 5 ms with workers); levels are the case.
    if (prefabs.size() < kReadAheadFrom) return;
    std::vector<std::shared_ptr<std::promise<void>>> promises;
    for (const std::string& p : prefabs) {
      auto promise = std::make_shared<std::promise<void>>();
      ahead_.push_back(Ahead{p, std::make_shared<PrefabParse>(), promise->get_future().share()});
      promises.push_back(std::move(promise));
    }
    const size_t workers = std::min<size_t>(
        {prefabs.size(), std::max(1u, std::thread::hardware_concurrency()), size_t(6)});
    auto next = std::make_shared<std::atomic<size_t>>(0);
    for (size_t w = 0; w < workers; ++w) {
      threads_.emplace_back([this, next, promises] {
        for (size_t i = (*next)++; i < ahead_.size(); i = (*next)++) {
          try {
            parsePrefabFile(world_, ahead_[i].prefab, *ahead_[i].result);
          } catch (...) {
            ahead_[i].result->failure = std::current_exception();
          }
          promises[i]->set_value();
        }
      });
    }
  }

  // The read-ahead result for the next instance of `prefab`, waited for; null when it was not
  // read ahead.
  std::shared_ptr<PrefabParse> takeAhead(const std::string& prefab) {
    if (nextAhead_ >= ahead_.size() || ahead_[nextAhead_].prefab != prefab) return nullptr;
    Ahead& a = ahead_[nextAhead_++];
    a.done.wait();
    if (a.result->failure) std::rethrow_exception(a.result->failure);
    return std::move(a.result);
  }

  static void shiftScopes(ValueDesc& v, int by) {
    if (!v.link) return;
    v.link->scope += by;
    for (auto& b : v.link->bindings) {
      b.scope += by;
      if (b.arg) shiftScopes(*b.arg, by);
    }
    for (auto& item : v.link->items) shiftScopes(item, by);
  }

  // Appends a prefab parsed on its own under `parent`, its scope's parent being `scope`; returns
  // the index of its root, as parseObject would have. `inner` is the index its scope gets.
  int appendPrefab(PrefabParse& r, int scope, int parent, int inner) {
    const int offset = static_cast<int>(desc_->objects.size());
    for (size_t i = 0; i < r.scopes.size(); ++i) {
      Scope t = std::move(r.scopes[i]);
      t.parent = i == 0 ? scope : t.parent + inner;
      for (auto& [id, index] : t.ids) index += offset;
      for (auto& [id, sc] : t.instances) sc += inner;
      scopes_.push_back(std::move(t));
    }
    for (ObjectDesc& o : r.desc.objects) {
      o.parent = o.parent < 0 ? parent : o.parent + offset;
      for (int& c : o.children) c += offset;
      for (auto& c : o.components)
        for (auto& f : c.fields) shiftScopes(f.value, inner);
      desc_->objects.push_back(std::move(o));
    }
    if (parent >= 0) desc_->objects[parent].children.push_back(offset + r.root);
    return offset + r.root;
  }

  std::vector<Ahead> ahead_;
  size_t nextAhead_ = 0;
  std::vector<std::jthread> threads_;  // joined before ahead_ goes (declared after it)

 private:
  void fault(const std::string& file, const std::string& path, const std::string& message) {
    errors_.push_back(file + ": " + (path.empty() ? "" : path + ": ") + message);
  }

  bool parseJson(const std::string& text, const std::string& file, json& out) {
    try {
      out = json::parse(text);
      return true;
    } catch (const json::parse_error& e) {
      // Turn the byte offset into a line and column a designer can find.
      size_t line = 1, col = 1;
      const size_t upto = std::min(text.size(), static_cast<size_t>(e.byte ? e.byte - 1 : 0));
      for (size_t i = 0; i < upto; ++i) {
        if (text[i] == '\n') {
          ++line;
          col = 1;
        } else {
          ++col;
        }
      }
      std::string what = e.what();
      const auto cut = what.find("parse error");
      if (cut != std::string::npos) what = what.substr(cut);
      fault(file, "line " + std::to_string(line) + ", column " + std::to_string(col),
            "bad JSON: " + what);
      return false;
    } catch (const json::out_of_range& e) {
      // A number too large for a double (2e308) is refused like any other bad JSON.
      std::string what = e.what();
      const auto cut = what.find("number overflow");
      if (cut != std::string::npos) what = what.substr(cut);
      fault(file, "", "bad JSON: " + what);
      return false;
    }
  }

  // Parses one object (plain or a prefab instance) into the description; returns its index.
  int parseObject(const json& j, const std::string& file, const std::string& path, int scope,
                  int parent) {
    if (!j.is_object()) {
      fault(file, path, std::string("expected an object, got ") + jsonTypeName(j));
      return -1;
    }
    if (j.contains("prefab")) return parsePrefabInstance(j, file, path, scope, parent);
    static const char* kKeys[] = {"name",      "id",         "tag",     "active",
                                  "transform", "components", "children"};
    checkKeys(j, kKeys, file, path);
    const int index = newObject(parent);
    readHeader(j, file, path, scope, index);
    if (j.contains("components")) parseComponents(j["components"], file, path, scope, index);
    if (j.contains("children")) {
      const json& children = j["children"];
      if (!children.is_array()) {
        fault(file, join(path, "children"), "expected an array of objects");
      } else {
        for (size_t i = 0; i < children.size(); ++i)
          parseObject(children[i], file, indexed(path, "children", i), scope, index);
      }
    }
    return index;
  }

  template <size_t N>
  void checkKeys(const json& j, const char* (&keys)[N], const std::string& file,
                 const std::string& path) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) fault(file, join(path, it.key()), "unknown key");
    }
  }

  int newObject(int parent) {
    desc_->objects.push_back(ObjectDesc{});
    const int index = static_cast<int>(desc_->objects.size()) - 1;
    desc_->objects[index].parent = parent;
    if (parent >= 0) desc_->objects[parent].children.push_back(index);
    return index;
  }

  // name, id, tag, active, transform: shared by plain objects and prefab instances.
  void readHeader(const json& j, const std::string& file, const std::string& path, int scope,
                  int index) {
    ObjectDesc& o = desc_->objects[index];
    if (j.contains("name")) {
      if (j["name"].is_string())
        o.name = j["name"].get<std::string>();
      else
        fault(file, join(path, "name"),
              std::string("expected string, got ") + jsonTypeName(j["name"]));
    }
    if (j.contains("tag")) {
      if (j["tag"].is_string())
        o.tag = j["tag"].get<std::string>();
      else
        fault(file, join(path, "tag"),
              std::string("expected string, got ") + jsonTypeName(j["tag"]));
    }
    if (j.contains("active")) {
      if (j["active"].is_boolean())
        o.active = j["active"].get<bool>();
      else
        fault(file, join(path, "active"),
              std::string("expected bool, got ") + jsonTypeName(j["active"]));
    }
    if (j.contains("id")) {
      const json& id = j["id"];
      if (!id.is_string() || id.get<std::string>().empty()) {
        fault(file, join(path, "id"), "expected a non-empty string");
      } else if (!scopes_[scope].ids.emplace(id.get<std::string>(), index).second) {
        fault(file, join(path, "id"), "duplicate id \"" + id.get<std::string>() + "\"");
      }
    }
    if (j.contains("transform")) readTransform(j["transform"], file, join(path, "transform"), o);
  }

  bool readVec3(const json& j, const std::string& file, const std::string& path, glm::vec3& out) {
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number()) {
      out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
      return true;
    }
    fault(file, path, std::string("expected vector [x, y, z], got ") + jsonTypeName(j));
    return false;
  }

  void readTransform(const json& t, const std::string& file, const std::string& path,
                     ObjectDesc& o) {
    if (!t.is_object()) {
      fault(file, path, std::string("expected an object, got ") + jsonTypeName(t));
      return;
    }
    for (auto it = t.begin(); it != t.end(); ++it) {
      const std::string& k = it.key();
      const std::string p = join(path, k);
      glm::vec3 v;
      if (k == "position") {
        if (readVec3(*it, file, p, v)) o.position = v;
      } else if (k == "rotation") {
        if (readVec3(*it, file, p, v)) o.rotation = eulerDegrees(v);
      } else if (k == "scale") {
        if (it->is_number())
          o.scale = glm::vec3(it->get<float>());
        else if (readVec3(*it, file, p, v))
          o.scale = v;
      } else {
        fault(file, p, "unknown key");
      }
    }
  }

  void parseComponents(const json& list, const std::string& file, const std::string& path,
                       int scope, int index) {
    if (!list.is_array()) {
      fault(file, join(path, "components"), "expected an array of components");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string cpath = indexed(path, "components", i);
      const json& cj = list[i];
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        fault(file, cpath, "expected an object with a \"type\"");
        continue;
      }
      const std::string typeName = cj["type"].get<std::string>();
      const TypeInfo* type = world_.registry().find(typeName);
      if (!type) {
        fault(file, cpath, "unknown component type \"" + typeName + "\"");
        continue;
      }
      ComponentDesc c;
      c.type = type;
      applyComponentFields(cj, file, cpath, scope, c);
      desc_->objects[index].components.push_back(std::move(c));
    }
  }

  // Reads the fields of one component JSON into `c`, replacing values set earlier (overrides).
  void applyComponentFields(const json& cj, const std::string& file, const std::string& cpath,
                            int scope, ComponentDesc& c) {
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") continue;
      const std::string fpath = join(cpath, key);
      if (key == "enabled") {
        if (it->is_boolean())
          c.enabled = it->get<bool>();
        else
          fault(file, fpath, std::string("expected bool, got ") + jsonTypeName(*it));
        continue;
      }
      const FieldInfo* field = c.type->field(key);
      if (!field) {
        fault(file, fpath, c.type->name + " has no field \"" + key + "\"");
        continue;
      }
      ValueDesc v;
      if (!parseFieldValue(*field, *it, file, fpath, scope, v)) continue;
      bool replaced = false;
      for (auto& f : c.fields)
        if (f.field == field) {
          f.value = std::move(v);
          replaced = true;
          break;
        }
      if (!replaced) c.fields.push_back(FieldDesc{field, std::move(v)});
    }
  }

  bool parseFieldValue(const FieldInfo& field, const json& j, const std::string& file,
                       const std::string& path, int scope, ValueDesc& out) {
    if (field.array && field.kind != FieldKind::Event) {
      if (!j.is_array()) {
        fault(file, path, std::string("expected an array, got ") + jsonTypeName(j));
        return false;
      }
      out.kind = ValueDesc::Kind::List;
      bool ok = true;
      for (size_t i = 0; i < j.size(); ++i) {
        ValueDesc item;
        if (parseSingle(field, j[i], file, path + "[" + std::to_string(i) + "]", scope, item))
          out.more().items.push_back(std::move(item));
        else
          ok = false;
      }
      return ok;
    }
    return parseSingle(field, j, file, path, scope, out);
  }

  bool expected(const char* what, const json& j, const std::string& file, const std::string& path) {
    fault(file, path, std::string("expected ") + what + ", got " + jsonTypeName(j));
    return false;
  }

  bool parseSingle(const FieldInfo& field, const json& j, const std::string& file,
                   const std::string& path, int scope, ValueDesc& out) {
    switch (field.kind) {
      case FieldKind::Bool:
        if (!j.is_boolean()) return expected("bool", j, file, path);
        out.plain = j.get<bool>();
        return true;
      case FieldKind::Int:
        if (!j.is_number_integer()) return expected("int", j, file, path);
        if (j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) {
          fault(file, path, "integer out of the 32-bit range");
          return false;
        }
        out.plain = static_cast<int32_t>(j.get<int64_t>());
        return true;
      case FieldKind::Float:
        if (!j.is_number()) return expected("float", j, file, path);
        out.plain = j.get<float>();
        return true;
      case FieldKind::Double:
        if (!j.is_number()) return expected("double", j, file, path);
        out.plain = j.get<double>();
        return true;
      case FieldKind::String:
        if (!j.is_string()) return expected("string", j, file, path);
        out.plain = j.get<std::string>();
        return true;
      case FieldKind::Vector: {
        glm::vec3 v;
        if (!readVec3(j, file, path, v)) return false;
        out.plain = v;
        return true;
      }
      case FieldKind::Rotation: {
        glm::vec3 v;
        if (!readVec3(j, file, path, v)) return false;
        out.plain = eulerDegrees(v);
        return true;
      }
      case FieldKind::Clip: {
        if (j.is_null()) {
          out.plain = static_cast<const AudioClip*>(nullptr);
          return true;
        }
        if (!j.is_string()) return expected("clip name", j, file, path);
        const AudioClip* clip = world_.findClip(j.get<std::string>());
        if (!clip) {
          fault(file, path, "no sound clip named \"" + j.get<std::string>() + "\"");
          return false;
        }
        out.plain = clip;
        return true;
      }
      case FieldKind::Object:
      case FieldKind::Transform:
      case FieldKind::Component:
        return parseReference(field, j, file, path, scope, out);
      case FieldKind::Event:
        return parseBindings(j, file, path, scope, out);
    }
    return false;
  }

  bool parseReference(const FieldInfo& field, const json& j, const std::string& file,
                      const std::string& path, int scope, ValueDesc& out) {
    if (j.is_null()) {
      out.kind = field.kind == FieldKind::Component ? ValueDesc::Kind::ComponentRef
                                                    : ValueDesc::Kind::ObjectRef;
      return true;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
      return expected("a reference {\"ref\": \"id\"}", j, file, path);
    // `where` names the place in reference faults only, so only references carry it: plain
    // values (most of a level's thousands) do without the string.
    out.more().where = file + ": " + path;
    out.link->ref = j["ref"].get<std::string>();
    out.link->scope = scope;
    if (field.kind != FieldKind::Component) {
      // An object's transform is the object itself here; "Transform" may be named for clarity.
      if (j.contains("component") && j["component"] != "Transform") {
        fault(file, path, "expected an object reference, got a component reference");
        return false;
      }
      out.kind = ValueDesc::Kind::ObjectRef;
      return true;
    }
    out.kind = ValueDesc::Kind::ComponentRef;
    std::string typeName = field.componentType;
    if (j.contains("component")) {
      if (!j["component"].is_string()) return expected("a component type name", j, file, path);
      typeName = j["component"].get<std::string>();
    }
    out.link->component = world_.registry().find(typeName);
    if (!out.link->component) {
      fault(file, path, "unknown component type \"" + typeName + "\"");
      return false;
    }
    return true;
  }

  bool parseBindings(const json& j, const std::string& file, const std::string& path, int scope,
                     ValueDesc& out) {
    out.kind = ValueDesc::Kind::Bindings;
    if (j.is_null()) return true;
    if (!j.is_array()) return expected("an array of bindings", j, file, path);
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string bpath = path + "[" + std::to_string(i) + "]";
      BindingDesc b;
      if (parseBinding(j[i], file, bpath, scope, b))
        out.more().bindings.push_back(std::move(b));
      else
        ok = false;
    }
    return ok;
  }

  bool parseBinding(const json& j, const std::string& file, const std::string& path, int scope,
                    BindingDesc& b) {
    if (!j.is_object() || !j.contains("target") || !j["target"].is_object() ||
        !j["target"].contains("ref") || !j["target"]["ref"].is_string())
      return expected("a binding {\"target\": {\"ref\": ...}, ...}", j, file, path);
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "target" && it.key() != "call" && it.key() != "arg" &&
          it.key() != "activate") {
        fault(file, join(path, it.key()), "unknown key");
        return false;
      }
    const json& target = j["target"];
    b.ref = target["ref"].get<std::string>();
    b.scope = scope;
    b.where = file + ": " + join(path, "target");
    if (j.contains("activate")) {
      if (!j["activate"].is_boolean()) return expected("bool", j["activate"], file, path);
      b.activate = j["activate"].get<bool>();
      return true;
    }
    if (!j.contains("call") || !j["call"].is_string()) {
      fault(file, path, "a binding needs \"call\" or \"activate\"");
      return false;
    }
    if (!target.contains("component") || !target["component"].is_string()) {
      fault(file, join(path, "target"), "a call binding names its \"component\"");
      return false;
    }
    const std::string typeName = target["component"].get<std::string>();
    b.component = world_.registry().find(typeName);
    if (!b.component) {
      fault(file, join(path, "target.component"), "unknown component type \"" + typeName + "\"");
      return false;
    }
    const std::string opName = j["call"].get<std::string>();
    b.op = b.component->op(opName);
    if (!b.op) {
      fault(file, join(path, "call"), typeName + " has no operation \"" + opName + "\"");
      return false;
    }
    return parseArg(j, file, join(path, "arg"), scope, b);
  }

  bool parseArg(const json& binding, const std::string& file, const std::string& path, int scope,
                BindingDesc& b) {
    const bool has = binding.contains("arg") && !binding["arg"].is_null();
    b.arg = std::make_shared<ValueDesc>();
    b.arg->more().where = file + ": " + path;
    if (b.op->arg == ArgKind::None) {
      if (has) fault(file, path, b.op->name + " takes no argument");
      return !has;
    }
    const json& a = has ? binding["arg"] : json();
    switch (b.op->arg) {
      case ArgKind::Int:
        if (!a.is_number_integer()) return expected("int", a, file, path);
        b.arg->plain = a.get<int32_t>();
        return true;
      case ArgKind::Float:
        if (!a.is_number()) return expected("float", a, file, path);
        b.arg->plain = a.get<float>();
        return true;
      case ArgKind::String:
        if (!a.is_string()) return expected("string", a, file, path);
        b.arg->plain = a.get<std::string>();
        return true;
      case ArgKind::Object:
        if (!has) {
          b.arg->kind = ValueDesc::Kind::ObjectRef;
          return true;
        }
        if (!a.is_object() || !a.contains("ref") || !a["ref"].is_string())
          return expected("a reference {\"ref\": \"id\"}", a, file, path);
        b.arg->kind = ValueDesc::Kind::ObjectRef;
        b.arg->link->ref = a["ref"].get<std::string>();
        b.arg->link->scope = scope;
        return true;
      case ArgKind::None:
        break;
    }
    return false;
  }

  // A prefab instance: the prefab file's object, in a scope of its own, with overrides applied.
  int parsePrefabInstance(const json& j, const std::string& file, const std::string& path,
                          int scope, int parent) {
    static const char* kKeys[] = {"prefab", "name",      "id",       "tag",
                                  "active", "transform", "overrides"};
    checkKeys(j, kKeys, file, path);
    if (!j["prefab"].is_string()) {
      expected("a prefab path", j["prefab"], file, join(path, "prefab"));
      return -1;
    }
    const std::string prefab = j["prefab"].get<std::string>();
    if (!safeRelativePath(prefab)) {
      fault(file, join(path, "prefab"), "prefab path must stay inside the assets folder");
      return -1;
    }
    for (size_t i = 0; i < openPrefabs_.size(); ++i) {
      if (openPrefabs_[i] != prefab) continue;
      std::string chain;
      for (size_t k = i; k < openPrefabs_.size(); ++k) chain += openPrefabs_[k] + " -> ";
      fault(file, join(path, "prefab"), "prefab cycle: " + chain + prefab);
      return -1;
    }
    const int inner = static_cast<int>(scopes_.size());
    int index = -1;
    if (std::shared_ptr<PrefabParse> r = takeAhead(prefab)) {
      if (!r->opened) {
        fault(file, join(path, "prefab"), "cannot open prefab \"" + prefab + "\"");
        return -1;
      }
      for (std::string& e : r->errors) errors_.push_back(std::move(e));
      if (r->root < 0) return -1;
      index = appendPrefab(*r, scope, parent, inner);
    } else {
      std::string text;
      if (!readTextFile(world_.assetsDir() + "/" + prefab, text)) {
        fault(file, join(path, "prefab"), "cannot open prefab \"" + prefab + "\"");
        return -1;
      }
      json pj;
      if (!parseJson(text, prefab, pj)) return -1;
      scopes_.push_back(Scope{scope, {}, {}});
      openPrefabs_.push_back(prefab);
      index = parseObject(pj, prefab, "", inner, parent);
      openPrefabs_.pop_back();
    }
    if (index < 0) return -1;
    // The instance's own header (name, id, placement) wins over the prefab's.
    readHeader(j, file, path, scope, index);
    if (j.contains("id") && j["id"].is_string())
      scopes_[scope].instances[j["id"].get<std::string>()] = inner;
    if (j.contains("overrides"))
      applyOverrides(j["overrides"], file, join(path, "overrides"), scope, inner, index);
    return index;
  }

  static bool safeRelativePath(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    std::stringstream ss(p);
    std::string part;
    while (std::getline(ss, part, '/'))
      if (part == "..") return false;
    return true;
  }

  // Overrides: {"components": [...], "objects": {"innerId": {...}}, plus header keys}. Values are
  // read in the placing file's scope: a scene can hand its own objects to a prefab's fields.
  void applyOverrides(const json& o, const std::string& file, const std::string& path, int scope,
                      int inner, int index) {
    if (!o.is_object()) {
      expected("an object", o, file, path);
      return;
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
      const std::string& k = it.key();
      if (k == "components") {
        overrideComponents(*it, file, join(path, k), scope, index);
      } else if (k == "objects") {
        if (!it->is_object()) {
          expected("an object of ids", *it, file, join(path, k));
          continue;
        }
        for (auto ot = it->begin(); ot != it->end(); ++ot) {
          const std::string opath = join(join(path, k), ot.key());
          auto found = scopes_[inner].ids.find(ot.key());
          if (found == scopes_[inner].ids.end()) {
            fault(file, opath, "the prefab has no object with id \"" + ot.key() + "\"");
            continue;
          }
          applyOverrides(*ot, file, opath, scope, inner, found->second);
        }
      } else if (k == "name" || k == "tag" || k == "active" || k == "transform") {
        json header = json::object();
        header[k] = *it;
        readHeader(header, file, path, scope, index);
      } else {
        fault(file, join(path, k), "unknown key");
      }
    }
  }

  void overrideComponents(const json& list, const std::string& file, const std::string& path,
                          int scope, int index) {
    if (!list.is_array()) {
      expected("an array of components", list, file, path);
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string cpath = path + "[" + std::to_string(i) + "]";
      const json& cj = list[i];
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        fault(file, cpath, "expected an object with a \"type\"");
        continue;
      }
      const TypeInfo* type = world_.registry().find(cj["type"].get<std::string>());
      if (!type) {
        fault(file, cpath, "unknown component type \"" + cj["type"].get<std::string>() + "\"");
        continue;
      }
      auto& comps = desc_->objects[index].components;
      ComponentDesc* target = nullptr;
      for (auto& c : comps)
        if (c.type == type) {
          target = &c;
          break;
        }
      if (!target) {
        comps.push_back(ComponentDesc{type, true, {}});
        target = &comps.back();
      }
      applyComponentFields(cj, file, cpath, scope, *target);
    }
  }

  // --- 3. Reference resolution -------------------------------------------------------------------

  int lookup(const std::string& ref, int scope) const {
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

  bool hasComponent(int object, const TypeInfo* type) const {
    for (const auto& c : desc_->objects[object].components)
      if (c.type == type) return true;
    return false;
  }

  void resolveTarget(const std::string& ref, int scope, const TypeInfo* component,
                     const std::string& where, int& out) {
    out = lookup(ref, scope);
    if (out < 0) {
      errors_.push_back(where + ": no object with id \"" + ref + "\"");
    } else if (component && !hasComponent(out, component)) {
      errors_.push_back(where + ": object \"" + ref + "\" has no " + component->name);
      out = -1;
    }
  }

  void resolveValue(ValueDesc& v) {
    switch (v.kind) {
      case ValueDesc::Kind::ObjectRef:
      case ValueDesc::Kind::ComponentRef:
        if (v.link && !v.link->ref.empty())
          resolveTarget(v.link->ref, v.link->scope, v.link->component, v.link->where,
                        v.link->object);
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
        break;
    }
  }

  void resolveAll() {
    for (auto& o : desc_->objects)
      for (auto& c : o.components)
        for (auto& f : c.fields) resolveValue(f.value);
  }

  World& world_;
  std::vector<std::string>& errors_;
  SceneDesc* desc_ = nullptr;
  std::vector<Scope> scopes_;
  std::vector<std::string> openPrefabs_;
};

}  // namespace

void SceneDescDeleter::operator()(SceneDesc* d) const {
  delete d;
}

SceneLoader::SceneLoader(World& world) : world_(world) {}
SceneLoader::~SceneLoader() = default;

SceneDescPtr SceneLoader::parseScene(const std::string& name) {
  errors_.clear();
  const std::string file = name + ".json";
  std::string text;
  if (!readTextFile(world_.assetsDir() + "/scenes/" + file, text)) {
    errors_.push_back(file + ": cannot open " + world_.assetsDir() + "/scenes/" + file);
    return nullptr;
  }
  return parseText(text, file);
}

SceneDescPtr SceneLoader::parseText(const std::string& text, const std::string& label) {
  errors_.clear();
  Parser parser(world_, errors_);
  return parser.parseSceneText(text, label);
}

// --- 4. Instantiation ----------------------------------------------------------------------------

namespace {

Component* componentOf(Object& o, const TypeInfo* type) {
  for (const auto& c : o.components())
    if (&c->type() == type) return c.get();
  return nullptr;
}

Value toValue(const ValueDesc& v, const std::vector<Object*>& made) {
  switch (v.kind) {
    case ValueDesc::Kind::Plain:
      return v.plain;
    case ValueDesc::Kind::ObjectRef:
      return Ref<Object>(v.link && v.link->object >= 0 ? made[v.link->object] : nullptr);
    case ValueDesc::Kind::ComponentRef:
      return Ref<Component>(v.link && v.link->object >= 0
                                ? componentOf(*made[v.link->object], v.link->component)
                                : nullptr);
    case ValueDesc::Kind::Bindings: {
      std::vector<Binding> out;
      if (!v.link) return out;
      for (const auto& b : v.link->bindings) {
        Binding binding;
        if (b.op) {
          binding.target = Ref<Component>(componentOf(*made[b.object], b.component));
          binding.op = b.op;
          if (b.arg) binding.arg = toValue(*b.arg, made);
        } else {
          binding.targetObject = Ref<Object>(made[b.object]);
          binding.activate = b.activate;
        }
        out.push_back(std::move(binding));
      }
      return out;
    }
    case ValueDesc::Kind::List: {
      ValueList list;
      if (v.link)
        for (const auto& item : v.link->items) list.items.push_back(toValue(item, made));
      return list;
    }
  }
  return {};
}

}  // namespace

std::vector<Object*> SceneLoader::instantiate(const SceneDesc& desc) {
  std::vector<Object*> made(desc.objects.size(), nullptr);
  for (size_t i = 0; i < desc.objects.size(); ++i) {
    const ObjectDesc& d = desc.objects[i];
    Object* parent = d.parent >= 0 ? made[d.parent] : nullptr;
    Object& o = world_.createObject(d.name, parent);
    o.setTag(d.tag);
    o.activeSelf_ = d.active;
    o.transform().setLocalPosition(d.position);
    o.transform().setLocalRotation(d.rotation);
    o.transform().setLocalScale(d.scale);
    for (const ComponentDesc& cd : d.components) {
      Component* c = o.addComponent(*cd.type);
      c->enabled_ = cd.enabled;
    }
    made[i] = &o;
  }
  // Fields last: references may point at any object of the file.
  for (size_t i = 0; i < desc.objects.size(); ++i) {
    const ObjectDesc& d = desc.objects[i];
    for (size_t k = 0; k < d.components.size(); ++k) {
      Component& c = *made[i]->components()[k];
      for (const FieldDesc& f : d.components[k].fields) f.field->set(c, toValue(f.value, made));
    }
  }
  std::vector<Object*> roots;
  for (int r : desc.roots) roots.push_back(made[r]);
  return roots;
}

}  // namespace sb
