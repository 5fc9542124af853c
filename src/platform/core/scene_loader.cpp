#include "platform/core/scene_loader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>
#include <typeinfo>
#include <variant>

#include "platform/core/json_tree.h"
#include "platform/core/worker_threads.h"
#include "platform/core/world.h"

// Sections: 1. descriptions  2. the parser (objects, prefabs, values)  3. reference resolution
//           4. instantiation

namespace sb {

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
// A list of plain values as the field holds it (see FieldInfo::moveArray).
using PlainArray =
    std::variant<std::monostate, std::vector<bool>, std::vector<int32_t>, std::vector<float>,
                 std::vector<double>, std::vector<std::string>, std::vector<glm::vec3>,
                 std::vector<glm::quat>, std::vector<const AudioClip*>>;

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

// One field's value as read. Most values of a level are plain (a mesh name, a colour, a flag):
// they keep their links out of line, which took a plain value from 176 bytes to 56 and the
// driving scene's description (36,000 objects, ~4 fields each) down by ~17 MB at its peak.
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

// Where a value sits in its file ("objects[3].components[1].speed"), spelled out only when a
// fault names it: the driving scene has ~250,000 places, and a string for each was a tenth of
// its load.
struct Where {
  const Where* parent = nullptr;
  std::string_view key;  // a member's key; empty for an array element
  long index = -1;       // an array element's index

  Where member(std::string_view k) const { return Where{this, k, -1}; }
  Where element(size_t i) const { return Where{this, {}, static_cast<long>(i)}; }
  std::string str() const {
    std::string out = parent ? parent->str() : std::string();
    if (index >= 0) return out + "[" + std::to_string(index) + "]";
    if (key.empty()) return out;
    return out.empty() ? std::string(key) : out + "." + std::string(key);
  }
};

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
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) return false;
  // Read straight into the string: a stream buffer and its copy were two more level-sized
  // allocations per file.
  out.resize(static_cast<size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  out.resize(static_cast<size_t>(in.gcount()));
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

// A plain value kind: one that never refers to another object of the file.
bool isPlainKind(FieldKind kind) {
  return kind != FieldKind::Object && kind != FieldKind::Transform &&
         kind != FieldKind::Component && kind != FieldKind::Event;
}

class Parser {
 public:
  Parser(World& world, std::vector<std::string>& errors) : world_(world), errors_(errors) {}

  SceneDescPtr parseSceneText(const std::string& text, const std::string& file) {
    JsonTree tree;
    if (!parseJson(text, file, tree)) return nullptr;
    const JsonValue doc = tree.root();
    SceneDescPtr desc(new SceneDesc());
    desc_ = desc.get();
    scopes_.push_back(Scope{});
    startPrefabReads(doc);
    const Where top;
    if (!doc.isObject()) {
      fault(file, top, std::string("expected an object with \"objects\", got ") + doc.typeName());
      return nullptr;
    }
    for (JsonValue member : doc)
      if (member.key() != "objects") fault(file, top.member(member.key()), "unknown key");
    const JsonValue objects = doc.find("objects");
    const Where at = top.member("objects");
    if (!objects.isArray()) {
      fault(file, at, "expected an array of objects");
    } else {
      size_t i = 0;
      for (JsonValue o : objects) {
        int index = parseObject(o, file, at.element(i++), 0, -1);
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
    JsonTree tree;
    if (!sub.parseJson(text, prefab, tree)) return;
    std::string().swap(text);  // the tree holds all it needs; a level's text is 250 KB
    out.root = sub.parseObject(tree.root(), prefab, Where{}, 0, -1);
    out.scopes = std::move(sub.scopes_);
  }

 private:
  // --- Prefabs read ahead ----------------------------------------------------------------------
  // The game's driving scene places its twenty levels as prefabs, ~4 MB of JSON; parsing them
  // one after the other took ~300 ms. The scene's own prefab instances are found first and parsed
  // on worker threads, in file order; parsePrefabInstance then takes each one's result when it
  // gets there and appends it, renumbered, exactly where the serial parse would have put it, with
  // the same faults in the same order. Prefabs inside prefabs are parsed by the worker that
  // parses their parent. A worker holds a file's text and its compact tree (about five times the
  // text), so one per core costs a few megabytes at most.
  static constexpr size_t kReadAheadFrom = 12;
  struct Ahead {
    std::string prefab;
    std::shared_ptr<PrefabParse> result;
    std::shared_future<void> done;
    std::shared_ptr<std::promise<void>> promise;
  };

  static void findPrefabs(JsonValue j, std::vector<std::string>& out) {
    if (!j.isObject()) return;
    if (const JsonValue prefab = j.find("prefab"); prefab.valid()) {
      if (prefab.isString() && safeRelativePath(prefab.asString()))
        out.emplace_back(prefab.asString());
      return;
    }
    if (const JsonValue children = j.find("children"); children.isArray())
      for (JsonValue c : children) findPrefabs(c, out);
  }

  void startPrefabReads(JsonValue doc) {
    const JsonValue objects = doc.find("objects");
    if (!objects.isArray()) return;
    std::vector<std::string> prefabs;
    for (JsonValue o : objects) findPrefabs(o, prefabs);
    // A menu's handful of small prefabs parse in less time than it takes to start and wake
    // workers on a busy machine (measured: 2 ms serial, 5 ms with workers); levels are the case.
    // Without worker threads (the browser build) every prefab parses where it is met.
    if (!kWorkerThreads || prefabs.size() < kReadAheadFrom) return;
    for (const std::string& p : prefabs) {
      auto promise = std::make_shared<std::promise<void>>();
      ahead_.push_back(Ahead{p, std::make_shared<PrefabParse>(), promise->get_future().share(),
                             std::move(promise)});
    }
    // Largest files first: a level takes ten times a train, and the load ends with the last
    // file parsed, so the big ones must not be left to the end.
    order_.resize(ahead_.size());
    std::vector<uintmax_t> sizes;
    for (size_t i = 0; i < ahead_.size(); ++i) {
      std::error_code ec;
      const uintmax_t size = std::filesystem::file_size(world_.assetsDir() + "/" + prefabs[i], ec);
      sizes.push_back(ec ? 0 : size);
      order_[i] = i;
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [&](size_t x, size_t y) { return sizes[x] > sizes[y]; });
    const size_t workers =
        std::min<size_t>(prefabs.size(), std::max(1u, std::thread::hardware_concurrency()));
    for (size_t w = 0; w < workers; ++w)
      threads_.emplace_back([this] {
        while (parseNextAhead()) {
        }
      });
  }

  // Claims the next prefab not yet taken by any thread and parses it; false when none is left.
  bool parseNextAhead() {
    const size_t k = nextOrder_++;
    if (k >= order_.size()) return false;
    Ahead& a = ahead_[order_[k]];
    try {
      parsePrefabFile(world_, a.prefab, *a.result);
    } catch (...) {
      a.result->failure = std::current_exception();
    }
    a.promise->set_value();
    return true;
  }

  // The read-ahead result for the next instance of `prefab`, waited for (parsing others
  // meanwhile); null when it was not read ahead.
  std::shared_ptr<PrefabParse> takeAhead(const std::string& prefab) {
    if (nextAhead_ >= ahead_.size() || ahead_[nextAhead_].prefab != prefab) return nullptr;
    Ahead& a = ahead_[nextAhead_++];
    while (a.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           parseNextAhead()) {
    }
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
    desc_->objects.reserve(desc_->objects.size() + r.desc.objects.size());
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
  std::vector<size_t> order_;         // indices into ahead_, in the order they are parsed
  std::atomic<size_t> nextOrder_{0};  // the next of order_ to claim
  size_t nextAhead_ = 0;
  // Joined before ahead_ goes (declared after it). A thread that joins itself when it goes, as
  // std::jthread would (which not every standard library the engine builds with has).
  struct JoiningThread {
    std::thread thread;
    template <class F>
    explicit JoiningThread(F&& f) : thread(std::forward<F>(f)) {}
    JoiningThread(JoiningThread&&) noexcept = default;
    JoiningThread& operator=(JoiningThread&&) = delete;
    ~JoiningThread() {
      if (thread.joinable()) thread.join();
    }
  };
  std::vector<JoiningThread> threads_;

 private:
  void fault(const std::string& file, const Where& where, const std::string& message) {
    const std::string path = where.str();
    errors_.push_back(file + ": " + (path.empty() ? "" : path + ": ") + message);
  }
  void fault(const std::string& file, const std::string& place, const std::string& message) {
    errors_.push_back(file + ": " + place + ": " + message);
  }

  bool parseJson(const std::string& text, const std::string& file, JsonTree& out) {
    if (out.parse(text)) return true;
    std::string what = out.error();
    for (const char* start : {"parse error", "number overflow"}) {
      const auto cut = what.find(start);
      if (cut != std::string::npos) what = what.substr(cut);
    }
    // A fault without a place (a number too large for a double, 2e308) is still bad JSON.
    if (out.errorByte() == 0) {
      errors_.push_back(file + ": bad JSON: " + what);
      return false;
    }
    // Turn the byte offset into a line and column a designer can find.
    size_t line = 1, col = 1;
    const size_t upto = std::min(text.size(), out.errorByte() - 1);
    for (size_t i = 0; i < upto; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    fault(file, "line " + std::to_string(line) + ", column " + std::to_string(col),
          "bad JSON: " + what);
    return false;
  }

  // Parses one object (plain or a prefab instance) into the description; returns its index.
  int parseObject(JsonValue j, const std::string& file, const Where& path, int scope, int parent) {
    if (!j.isObject()) {
      fault(file, path, std::string("expected an object, got ") + j.typeName());
      return -1;
    }
    if (j.contains("prefab")) return parsePrefabInstance(j, file, path, scope, parent);
    static const char* kKeys[] = {"name",      "id",         "tag",     "active",
                                  "transform", "components", "children"};
    checkKeys(j, kKeys, file, path);
    const int index = newObject(parent);
    readHeader(j, file, path, scope, index);
    if (const JsonValue components = j.find("components"); components.valid())
      parseComponents(components, file, path, scope, index);
    if (const JsonValue children = j.find("children"); children.valid()) {
      const Where at = path.member("children");
      if (!children.isArray()) {
        fault(file, at, "expected an array of objects");
      } else {
        size_t i = 0;
        for (JsonValue c : children) parseObject(c, file, at.element(i++), scope, index);
      }
    }
    return index;
  }

  template <size_t N>
  void checkKeys(JsonValue j, const char* (&keys)[N], const std::string& file, const Where& path) {
    for (JsonValue member : j) {
      bool known = false;
      for (const char* k : keys) known = known || member.key() == k;
      if (!known) fault(file, path.member(member.key()), "unknown key");
    }
  }

  int newObject(int parent) {
    desc_->objects.push_back(ObjectDesc{});
    const int index = static_cast<int>(desc_->objects.size()) - 1;
    desc_->objects[index].parent = parent;
    if (parent >= 0) desc_->objects[parent].children.push_back(index);
    return index;
  }

  // name, id, tag, active, transform: shared by plain objects and prefab instances; other keys
  // are left to the caller.
  void readHeader(JsonValue j, const std::string& file, const Where& path, int scope, int index) {
    for (JsonValue member : j) readHeaderKey(member, file, path, scope, index);
  }

  void readHeaderKey(JsonValue v, const std::string& file, const Where& path, int scope,
                     int index) {
    ObjectDesc& o = desc_->objects[index];
    const std::string_view k = v.key();
    const Where at = path.member(k);
    if (k == "name" || k == "tag") {
      if (v.isString())
        (k == "name" ? o.name : o.tag) = v.asString();
      else
        fault(file, at, std::string("expected string, got ") + v.typeName());
    } else if (k == "active") {
      if (v.isBool())
        o.active = v.asBool();
      else
        fault(file, at, std::string("expected bool, got ") + v.typeName());
    } else if (k == "id") {
      if (!v.isString() || v.asString().empty()) {
        fault(file, at, "expected a non-empty string");
      } else if (!scopes_[scope].ids.emplace(std::string(v.asString()), index).second) {
        fault(file, at, "duplicate id \"" + std::string(v.asString()) + "\"");
      }
    } else if (k == "transform") {
      readTransform(v, file, at, o);
    }
  }

  bool readVec3(JsonValue j, const std::string& file, const Where& path, glm::vec3& out) {
    if (j.isArray() && j.size() == 3) {
      float xyz[3];
      int n = 0;
      for (JsonValue c : j) {
        if (!c.isNumber()) break;
        xyz[n++] = c.asFloat();
      }
      if (n == 3) {
        out = {xyz[0], xyz[1], xyz[2]};
        return true;
      }
    }
    fault(file, path, std::string("expected vector [x, y, z], got ") + j.typeName());
    return false;
  }

  void readTransform(JsonValue t, const std::string& file, const Where& path, ObjectDesc& o) {
    if (!t.isObject()) {
      fault(file, path, std::string("expected an object, got ") + t.typeName());
      return;
    }
    for (JsonValue v : t) {
      const std::string_view k = v.key();
      const Where p = path.member(k);
      glm::vec3 xyz;
      if (k == "position") {
        if (readVec3(v, file, p, xyz)) o.position = xyz;
      } else if (k == "rotation") {
        if (readVec3(v, file, p, xyz)) o.rotation = eulerDegrees(xyz);
      } else if (k == "scale") {
        if (v.isNumber())
          o.scale = glm::vec3(v.asFloat());
        else if (readVec3(v, file, p, xyz))
          o.scale = xyz;
      } else {
        fault(file, p, "unknown key");
      }
    }
  }

  // The registered type a component's "type" names; null (with a fault) when there is none.
  const TypeInfo* componentType(JsonValue cj, const std::string& file, const Where& at) {
    const JsonValue type = cj.find("type");
    if (!cj.isObject() || !type.isString()) {
      fault(file, at, "expected an object with a \"type\"");
      return nullptr;
    }
    const TypeInfo* info = world_.registry().find(std::string(type.asString()));
    if (!info) fault(file, at, "unknown component type \"" + std::string(type.asString()) + "\"");
    return info;
  }

  void parseComponents(JsonValue list, const std::string& file, const Where& path, int scope,
                       int index) {
    const Where at = path.member("components");
    if (!list.isArray()) {
      fault(file, at, "expected an array of components");
      return;
    }
    auto& components = desc_->objects[index].components;
    components.reserve(list.size());
    size_t i = 0;
    for (JsonValue cj : list) {
      const Where cpath = at.element(i++);
      const TypeInfo* type = componentType(cj, file, cpath);
      if (!type) continue;
      ComponentDesc c;
      c.type = type;
      applyComponentFields(cj, file, cpath, scope, c);
      components.push_back(std::move(c));
    }
  }

  // Reads the fields of one component JSON into `c`, replacing values set earlier (overrides).
  // Fields are kept in the order the component declares them, which is the order they are set
  // in: a slider's range comes before its value, whatever order a file writes them in.
  void applyComponentFields(JsonValue cj, const std::string& file, const Where& cpath, int scope,
                            ComponentDesc& c) {
    for (JsonValue v : cj) {
      const std::string_view key = v.key();
      if (key == "type") continue;
      const Where fpath = cpath.member(key);
      if (key == "enabled") {
        if (v.isBool())
          c.enabled = v.asBool();
        else
          fault(file, fpath, std::string("expected bool, got ") + v.typeName());
        continue;
      }
      const FieldInfo* field = c.type->field(std::string(key));
      if (!field) {
        fault(file, fpath, c.type->name + " has no field \"" + std::string(key) + "\"");
        continue;
      }
      ValueDesc value;
      if (!parseFieldValue(*field, v, file, fpath, scope, value)) continue;
      auto at =
          std::lower_bound(c.fields.begin(), c.fields.end(), field,
                           [](const FieldDesc& f, const FieldInfo* p) { return f.field < p; });
      if (at != c.fields.end() && at->field == field)
        at->value = std::move(value);
      else
        c.fields.insert(at, FieldDesc{field, std::move(value)});
    }
  }

  bool parseFieldValue(const FieldInfo& field, JsonValue j, const std::string& file,
                       const Where& path, int scope, ValueDesc& out) {
    if (!field.array || field.kind == FieldKind::Event)
      return parseSingle(field, j, file, path, scope, out);
    if (!j.isArray()) return expected("an array", j, file, path);
    bool ok = true;
    size_t i = 0;
    if (isPlainKind(field.kind)) {
      out.kind = ValueDesc::Kind::Array;
      return parsePlainArray(field, j, file, path, out.more().array);
    }
    out.kind = ValueDesc::Kind::List;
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
  bool parsePlainArray(const FieldInfo& field, JsonValue j, const std::string& file,
                       const Where& path, PlainArray& out) {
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

  template <class T>
  bool readArray(const FieldInfo& field, JsonValue j, const std::string& file, const Where& path,
                 PlainArray& out) {
    std::vector<T> items;
    items.reserve(j.size());
    bool ok = true;
    size_t i = 0;
    for (JsonValue item : j) {
      Value v;
      if (parsePlain(field, item, file, path.element(i++), v))
        items.push_back(std::get<T>(std::move(v)));
      else
        ok = false;
    }
    out = std::move(items);
    return ok;
  }

  bool expected(const char* what, JsonValue j, const std::string& file, const Where& path) {
    fault(file, path, std::string("expected ") + what + ", got " + j.typeName());
    return false;
  }

  bool parseSingle(const FieldInfo& field, JsonValue j, const std::string& file, const Where& path,
                   int scope, ValueDesc& out) {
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
  bool parsePlain(const FieldInfo& field, JsonValue j, const std::string& file, const Where& path,
                  Value& out) {
    switch (field.kind) {
      case FieldKind::Bool:
        if (!j.isBool()) return expected("bool", j, file, path);
        out = j.asBool();
        return true;
      case FieldKind::Int:
        if (!j.isInteger()) return expected("int", j, file, path);
        if (j.asInt() < INT32_MIN || j.asInt() > INT32_MAX) {
          fault(file, path, "integer out of the 32-bit range");
          return false;
        }
        out = static_cast<int32_t>(j.asInt());
        return true;
      case FieldKind::Float:
        if (!j.isNumber()) return expected("float", j, file, path);
        out = j.asFloat();
        return true;
      case FieldKind::Double:
        if (!j.isNumber()) return expected("double", j, file, path);
        out = j.asDouble();
        return true;
      case FieldKind::String:
        if (!j.isString()) return expected("string", j, file, path);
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
          out = static_cast<const AudioClip*>(nullptr);
          return true;
        }
        if (!j.isString()) return expected("clip name", j, file, path);
        const std::string name(j.asString());
        const AudioClip* clip = world_.findClip(name);
        if (!clip) {
          fault(file, path, "no sound clip named \"" + name + "\"");
          return false;
        }
        out = clip;
        return true;
      }
      default:
        return false;
    }
  }

  bool parseReference(const FieldInfo& field, JsonValue j, const std::string& file,
                      const Where& path, int scope, ValueDesc& out) {
    if (j.isNull()) {
      out.kind = field.kind == FieldKind::Component ? ValueDesc::Kind::ComponentRef
                                                    : ValueDesc::Kind::ObjectRef;
      return true;
    }
    const JsonValue ref = j.find("ref");
    if (!j.isObject() || !ref.isString())
      return expected("a reference {\"ref\": \"id\"}", j, file, path);
    // `where` names the place in reference faults only, so only references carry it: plain
    // values (most of a level's thousands) do without the string.
    out.more().where = file + ": " + path.str();
    out.link->ref = ref.asString();
    out.link->scope = scope;
    const JsonValue component = j.find("component");
    if (field.kind != FieldKind::Component) {
      // An object's transform is the object itself here; "Transform" may be named for clarity.
      if (component.valid() && component.asString() != "Transform") {
        fault(file, path, "expected an object reference, got a component reference");
        return false;
      }
      out.kind = ValueDesc::Kind::ObjectRef;
      return true;
    }
    out.kind = ValueDesc::Kind::ComponentRef;
    std::string typeName = field.componentType;
    if (component.valid()) {
      if (!component.isString()) return expected("a component type name", j, file, path);
      typeName = component.asString();
    }
    out.link->component = world_.registry().find(typeName);
    if (!out.link->component) {
      fault(file, path, "unknown component type \"" + typeName + "\"");
      return false;
    }
    return true;
  }

  bool parseBindings(JsonValue j, const std::string& file, const Where& path, int scope,
                     ValueDesc& out) {
    out.kind = ValueDesc::Kind::Bindings;
    if (j.isNull()) return true;
    if (!j.isArray()) return expected("an array of bindings", j, file, path);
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

  bool parseBinding(JsonValue j, const std::string& file, const Where& path, int scope,
                    BindingDesc& b) {
    const JsonValue target = j.find("target");
    if (!j.isObject() || !target.isObject() || !target.find("ref").isString())
      return expected("a binding {\"target\": {\"ref\": ...}, ...}", j, file, path);
    for (JsonValue member : j) {
      const std::string_view k = member.key();
      if (k != "target" && k != "call" && k != "arg" && k != "activate") {
        fault(file, path.member(k), "unknown key");
        return false;
      }
    }
    const Where at = path.member("target");
    b.ref = target.find("ref").asString();
    b.scope = scope;
    b.where = file + ": " + at.str();
    if (const JsonValue activate = j.find("activate"); activate.valid()) {
      if (!activate.isBool()) return expected("bool", activate, file, path);
      b.activate = activate.asBool();
      return true;
    }
    const JsonValue call = j.find("call");
    if (!call.isString()) {
      fault(file, path, "a binding needs \"call\" or \"activate\"");
      return false;
    }
    const JsonValue component = target.find("component");
    if (!component.isString()) {
      fault(file, at, "a call binding names its \"component\"");
      return false;
    }
    const std::string typeName(component.asString());
    b.component = world_.registry().find(typeName);
    if (!b.component) {
      fault(file, at.member("component"), "unknown component type \"" + typeName + "\"");
      return false;
    }
    const std::string opName(call.asString());
    b.op = b.component->op(opName);
    if (!b.op) {
      fault(file, path.member("call"), typeName + " has no operation \"" + opName + "\"");
      return false;
    }
    return parseArg(j, file, path.member("arg"), scope, b);
  }

  bool parseArg(JsonValue binding, const std::string& file, const Where& path, int scope,
                BindingDesc& b) {
    const JsonValue a = binding.find("arg");
    const bool has = a.valid() && !a.isNull();
    b.arg = std::make_shared<ValueDesc>();
    b.arg->more().where = file + ": " + path.str();
    if (b.op->arg == ArgKind::None) {
      if (has) fault(file, path, b.op->name + " takes no argument");
      return !has;
    }
    switch (b.op->arg) {
      case ArgKind::Int:
        if (!a.isInteger()) return expected("int", a, file, path);
        if (a.asInt() < INT32_MIN || a.asInt() > INT32_MAX) {
          fault(file, path, "integer out of the 32-bit range");
          return false;
        }
        b.arg->plain = static_cast<int32_t>(a.asInt());
        return true;
      case ArgKind::Float:
        if (!a.isNumber()) return expected("float", a, file, path);
        b.arg->plain = a.asFloat();
        return true;
      case ArgKind::String:
        if (!a.isString()) return expected("string", a, file, path);
        b.arg->plain = std::string(a.asString());
        return true;
      case ArgKind::Object: {
        b.arg->kind = ValueDesc::Kind::ObjectRef;
        if (!has) return true;
        const JsonValue ref = a.find("ref");
        if (!a.isObject() || !ref.isString())
          return expected("a reference {\"ref\": \"id\"}", a, file, path);
        b.arg->link->ref = ref.asString();
        b.arg->link->scope = scope;
        return true;
      }
      case ArgKind::None:
        break;
    }
    return false;
  }

  // A prefab instance: the prefab file's object, in a scope of its own, with overrides applied.
  int parsePrefabInstance(JsonValue j, const std::string& file, const Where& path, int scope,
                          int parent) {
    static const char* kKeys[] = {"prefab", "name",      "id",       "tag",
                                  "active", "transform", "overrides"};
    checkKeys(j, kKeys, file, path);
    const Where at = path.member("prefab");
    const JsonValue prefabValue = j.find("prefab");
    if (!prefabValue.isString()) {
      expected("a prefab path", prefabValue, file, at);
      return -1;
    }
    const std::string prefab(prefabValue.asString());
    if (!safeRelativePath(prefab)) {
      fault(file, at, "prefab path must stay inside the assets folder");
      return -1;
    }
    for (size_t i = 0; i < openPrefabs_.size(); ++i) {
      if (openPrefabs_[i] != prefab) continue;
      std::string chain;
      for (size_t k = i; k < openPrefabs_.size(); ++k) chain += openPrefabs_[k] + " -> ";
      fault(file, at, "prefab cycle: " + chain + prefab);
      return -1;
    }
    const int inner = static_cast<int>(scopes_.size());
    int index = -1;
    if (std::shared_ptr<PrefabParse> r = takeAhead(prefab)) {
      if (!r->opened) {
        fault(file, at, "cannot open prefab \"" + prefab + "\"");
        return -1;
      }
      for (std::string& e : r->errors) errors_.push_back(std::move(e));
      if (r->root < 0) return -1;
      index = appendPrefab(*r, scope, parent, inner);
    } else {
      std::string text;
      if (!readTextFile(world_.assetsDir() + "/" + prefab, text)) {
        fault(file, at, "cannot open prefab \"" + prefab + "\"");
        return -1;
      }
      JsonTree tree;
      if (!parseJson(text, prefab, tree)) return -1;
      scopes_.push_back(Scope{scope, {}, {}});
      openPrefabs_.push_back(prefab);
      index = parseObject(tree.root(), prefab, Where{}, inner, parent);
      openPrefabs_.pop_back();
    }
    if (index < 0) return -1;
    // The instance's own header (name, id, placement) wins over the prefab's.
    readHeader(j, file, path, scope, index);
    if (const JsonValue id = j.find("id"); id.isString())
      scopes_[scope].instances[std::string(id.asString())] = inner;
    if (const JsonValue overrides = j.find("overrides"); overrides.valid())
      applyOverrides(overrides, file, path.member("overrides"), scope, inner, index);
    return index;
  }

  static bool safeRelativePath(std::string_view p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string_view::npos) return false;
    size_t from = 0;
    while (from <= p.size()) {
      const size_t slash = std::min(p.find('/', from), p.size());
      if (p.substr(from, slash - from) == "..") return false;
      from = slash + 1;
    }
    return true;
  }

  // Overrides: {"components": [...], "objects": {"innerId": {...}}, plus header keys}. Values are
  // read in the placing file's scope: a scene can hand its own objects to a prefab's fields.
  void applyOverrides(JsonValue o, const std::string& file, const Where& path, int scope, int inner,
                      int index) {
    if (!o.isObject()) {
      expected("an object", o, file, path);
      return;
    }
    for (JsonValue v : o) {
      const std::string_view k = v.key();
      const Where at = path.member(k);
      if (k == "components") {
        overrideComponents(v, file, at, scope, index);
      } else if (k == "objects") {
        if (!v.isObject()) {
          expected("an object of ids", v, file, at);
          continue;
        }
        for (JsonValue inside : v) {
          const Where opath = at.member(inside.key());
          auto found = scopes_[inner].ids.find(std::string(inside.key()));
          if (found == scopes_[inner].ids.end()) {
            fault(file, opath,
                  "the prefab has no object with id \"" + std::string(inside.key()) + "\"");
            continue;
          }
          applyOverrides(inside, file, opath, scope, inner, found->second);
        }
      } else if (k == "name" || k == "tag" || k == "active" || k == "transform") {
        readHeaderKey(v, file, path, scope, index);
      } else {
        fault(file, at, "unknown key");
      }
    }
  }

  void overrideComponents(JsonValue list, const std::string& file, const Where& path, int scope,
                          int index) {
    if (!list.isArray()) {
      expected("an array of components", list, file, path);
      return;
    }
    size_t i = 0;
    for (JsonValue cj : list) {
      const Where cpath = path.element(i++);
      const TypeInfo* type = componentType(cj, file, cpath);
      if (!type) continue;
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
      case ValueDesc::Kind::Array:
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

// Values are moved out: a description is instantiated once.
Value toValue(ValueDesc& v, const std::vector<Object*>& made) {
  switch (v.kind) {
    case ValueDesc::Kind::Plain:
      return std::move(v.plain);
    case ValueDesc::Kind::ObjectRef:
      return Ref<Object>(v.link && v.link->object >= 0 ? made[v.link->object] : nullptr);
    case ValueDesc::Kind::ComponentRef:
      return Ref<Component>(v.link && v.link->object >= 0
                                ? componentOf(*made[v.link->object], v.link->component)
                                : nullptr);
    case ValueDesc::Kind::Bindings: {
      std::vector<Binding> out;
      if (!v.link) return out;
      for (auto& b : v.link->bindings) {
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
        for (auto& item : v.link->items) list.items.push_back(toValue(item, made));
      return list;
    }
    case ValueDesc::Kind::Array: {
      // Only for a field without moveArray (see setField).
      ValueList list;
      std::visit(
          [&](auto& items) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(items)>, std::monostate>)
              for (auto&& item : items) list.items.push_back(Value(item));
          },
          v.link->array);
      return list;
    }
  }
  return {};
}

void setField(Component& c, FieldDesc& f, const std::vector<Object*>& made) {
  if (f.value.kind == ValueDesc::Kind::Array && f.field->moveArray) {
    bool moved = false;
    std::visit(
        [&](auto& items) {
          if (typeid(items) == *f.field->arrayType) {
            f.field->moveArray(c, &items);
            moved = true;
          }
        },
        f.value.link->array);
    if (moved) return;
  }
  f.field->set(c, toValue(f.value, made));
}

}  // namespace

std::vector<Object*> SceneLoader::instantiate(SceneDesc& desc) {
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
    ObjectDesc& d = desc.objects[i];
    for (size_t k = 0; k < d.components.size(); ++k) {
      Component& c = *made[i]->components()[k];
      for (FieldDesc& f : d.components[k].fields) setField(c, f, made);
    }
  }
  std::vector<Object*> roots;
  for (int r : desc.roots) roots.push_back(made[r]);
  return roots;
}

}  // namespace sb
