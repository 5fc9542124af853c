/*
 * Walks a JSON tree depth first and appends an ObjectDesc for each object to one flat list, where
 * parents and children refer to each other by index. parseSceneText drives it: parseObject reads
 * an object's header, its components and then its children, and hands an object with a "prefab"
 * key to parsePrefabInstance. After a fault inside the tree, reading goes on with the next key,
 * component or object, so that one load reports as many faults as it can. desc_, tree_ and scopes_
 * must be set before parseObject runs, and references are bound in finish, after the last object
 * is read.
 */
#include "platform/scene/scene_parser.h"

// Sections (each under a "// --- NAME" banner):
//   The scene file                parseSceneText, finish
//   Objects                       parseJson, parseObject, the header and the transform
//   Components and their fields   types, fields and their values
// Prefabs (deferred parts, prefab files, instances and their overrides) are in scene_prefabs.cpp.

#include <algorithm>

#include "platform/core/world.h"
#include "platform/scene/scene_references.h"

namespace sb::scene {

namespace {

// nlohmann's message quotes the text it read last, which can be a whole string of the file: that
// part is cut as a quoted value is, and the message made printable.
std::string libraryMessage(const std::string& what) {
  // The quoted part runs from just after this marker to the last quote of the message. In "last
  // read: 'abc'; expected x" the pieces are the text through the opening quote, then abc, then the
  // rest from the closing quote on; only abc is passed without the wider cap.
  constexpr std::string_view kLastRead = "last read: '";
  const size_t from = what.find(kLastRead);
  const size_t to = what.rfind('\'');
  const size_t cap = 4 * SceneLimits::kQuoted;
  // Without a closing quote, rfind finds the opening one, which lies before the quoted text; then,
  // as without the marker, the message is kept in one piece under the wider cap of 4 * 100 = 400.
  if (from == std::string::npos || to < from + kLastRead.size()) return printable(what, cap);
  const size_t start = from + kLastRead.size();
  return printable(what.substr(0, start), cap) + printable(what.substr(start, to - start)) +
         printable(what.substr(to), cap);
}

}  // namespace

// values_ is handed faults_, so the class has to declare faults_ before it: members are built in
// the order of their declaration, not in the order written here.
SceneParser::SceneParser(World& world, std::vector<std::string>& errors, LoadTally& tally)
    : world_(world), tally_(tally), faults_(errors), values_(world, faults_) {}

SceneParser::~SceneParser() = default;

// --- The scene file ------------------------------------------------------------------------------

SceneDescPtr SceneParser::parseSceneText(const std::string& text, const std::string& file) {
  if (text.size() > SceneLimits::kFileBytes) {
    faults_.addLine(printable(file) + ": " + fileTooLarge(text.size()));
    return nullptr;
  }
  tally_.takeBytes(text.size());
  auto tree = std::make_shared<JsonTree>();
  if (!parseJson(text, file, *tree, faults_)) return nullptr;
  // The tree is shared because a deferred instance keeps its JsonValue together with the tree, and
  // both are needed after this parser is gone.
  tree_ = tree;
  const JsonValue doc = tree->root();
  SceneDescPtr desc(new SceneDesc());
  desc_ = desc.get();
  // Scope 0 is the scene file's own; its root objects are parsed in it below, and each prefab
  // instance adds scopes after it.
  scopes_.push_back(Scope{});
  World& world = world_;
  LoadTally& tally = tally_;
  const bool defer = defer_;
  // The callback captures the world, the tally and the flag but not `this`, so a worker does not
  // touch this parser's state: parsePrefabFile gives each prefab a parser of its own, and
  // appendPrefab joins the result to desc_ later. It is started before the walk below so that
  // prefabs can be read while the scene's own objects are parsed.
  readAhead_ = std::make_unique<PrefabReadAhead>(
      world.assetsDir(), world.prefabReadAheadWorkers(),
      [&world, &tally, defer](const std::string& prefab, int depth, PrefabParse& out) {
        parsePrefabFile(world, tally, prefab, depth, defer, out);
      });
  readAhead_->start(doc, defer_);
  const Where top;
  if (!doc.isObject()) {
    faults_.add(file, top,
                std::string("expected an object with \"objects\", got ") + doc.typeName());
    return nullptr;
  }
  for (JsonValue member : doc)
    if (member.key() != "objects") faults_.add(file, top.member(member.key()), "unknown key");
  const JsonValue objects = doc.find("objects");
  const Where at = top.member("objects");
  if (!objects.isArray()) {
    faults_.add(file, at, "expected an array of objects");
  } else {
    size_t i = 0;
    for (JsonValue o : objects) {
      // The element number moves on for a rejected object too, so that later paths still match the
      // file. Parent -1 and depth 1 make the object a root.
      int index = parseObject(o, file, at.element(i++), 0, -1, 1);
      if (index >= 0) desc->roots.push_back(index);
    }
  }
  if (!finish(file)) return nullptr;
  // finish resolves references through scopes_, so they can be moved out only after it. They are
  // kept only for deferred parts, which resolve their own references when they are built.
  if (desc->hasDeferred()) desc->scopes = std::move(scopes_);
  return desc;
}

// Has to run after the objects are read, because a reference may name one that stands later in the
// file. Past a limit the object list is cut short and references into the missing rest would look
// broken, so the limit's fault replaces the report and nothing is resolved.
bool SceneParser::finish(const std::string& file, int part, size_t from) {
  auto spent = [&] {
    if (!tally_.stopped()) return false;
    faults_.replaceWith(tally_.faults(printable(file)));
    return true;
  };
  if (spent()) return false;
  ReferenceResolver(*desc_, scopes_, faults_, [this](int p) {
    parseDeferred(p);
  }).resolve(part, from);
  if (spent()) return false;  // a part read for a reference may pass a limit
  faults_.finish(file);
  return !faults_.any();
}

// --- Objects -------------------------------------------------------------------------------------

bool SceneParser::parseJson(const std::string& text, const std::string& file, JsonTree& out,
                            SceneFaults& faults) {
  if (out.parse(text)) return true;
  std::string what = out.error();
  // Drops what the library puts before its description, such as the bracketed exception name. That
  // name spells parse_error with an underscore, so the search passes over it.
  for (const char* start : {"parse error", "number overflow"}) {
    const auto cut = what.find(start);
    if (cut != std::string::npos) what = what.substr(cut);
  }
  what = libraryMessage(what);
  // A fault without a place (a number too large for a double, 2e308) is still bad JSON.
  if (out.errorByte() == 0) {
    faults.addLine(printable(file) + ": bad JSON: " + what);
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
  faults.add(file, "line " + std::to_string(line) + ", column " + std::to_string(col),
             "bad JSON: " + what);
  return false;
}

int SceneParser::parseObject(JsonValue j, const std::string& file, const Where& path, int scope,
                             int parent, int depth) {
  if (tally_.stopped()) return -1;
  // Roots are at depth 1, so an object at depth 32 is read and one at 33 is refused along with
  // everything below it.
  if (depth > SceneLimits::kDepth) {
    faults_.add(file, path,
                "objects nested deeper than " + std::to_string(SceneLimits::kDepth) +
                    " levels, prefab instances counted (the most a scene may have)");
    return -1;
  }
  if (!j.isObject()) {
    faults_.add(file, path, std::string("expected an object, got ") + j.typeName());
    return -1;
  }
  if (j.contains("prefab")) return parsePrefabInstance(j, file, path, scope, parent, depth);
  static const char* kKeys[] = {"name",      "id",         "tag",     "active",
                                "transform", "components", "children"};
  checkKeys(j, kKeys, file, path);
  // The object is held by index from here on: each child appended below may move the objects
  // vector, and a reference to this entry would dangle.
  const int index = newObject(parent);
  if (index < 0) return -1;
  readHeader(j, file, path, scope, index);
  if (const JsonValue components = j.find("components"); components.valid())
    parseComponents(components, file, path, scope, index);
  if (const JsonValue children = j.find("children"); children.valid()) {
    const Where at = path.member("children");
    if (!children.isArray()) {
      faults_.add(file, at, "expected an array of objects");
    } else {
      size_t i = 0;
      for (JsonValue c : children) parseObject(c, file, at.element(i++), scope, index, depth + 1);
    }
  }
  return index;
}

int SceneParser::newObject(int parent) {
  // A deferred root takes the entry that already stands for it, so it is neither counted again nor
  // added twice to its parent's children. The index is cleared at once, so that only the first
  // object parsed gets it and the children get new entries.
  if (reuse_ >= 0) {
    const int index = reuse_;
    reuse_ = -1;
    return index;
  }
  if (!tally_.takeObject()) return -1;
  desc_->objects.push_back(ObjectDesc{});
  const int index = static_cast<int>(desc_->objects.size()) - 1;
  desc_->objects[index].parent = parent;
  if (parent >= 0) desc_->objects[parent].children.push_back(index);
  return index;
}

// name, id, tag, active, transform: shared by plain objects and prefab instances; other keys
// are left to the caller.
void SceneParser::readHeader(JsonValue j, const std::string& file, const Where& path, int scope,
                             int index, bool withId) {
  for (JsonValue member : j)
    if (withId || member.key() != "id") readHeaderKey(member, file, path, scope, index);
}

void SceneParser::readHeaderKey(JsonValue v, const std::string& file, const Where& path, int scope,
                                int index) {
  ObjectDesc& o = desc_->objects[index];
  const std::string_view k = v.key();
  const Where at = path.member(k);
  if (k == "name" || k == "tag") {
    if (v.isString())
      (k == "name" ? o.name : o.tag) = v.asString();
    else
      faults_.add(file, at, std::string("expected string, got ") + v.typeName());
  } else if (k == "active") {
    if (v.isBool())
      o.active = v.asBool();
    else
      faults_.add(file, at, std::string("expected bool, got ") + v.typeName());
  } else if (k == "id") {
    if (!v.isString() || v.asString().empty()) {
      faults_.add(file, at, "expected a non-empty string");
    } else if (!scopes_[scope].ids.emplace(std::string(v.asString()), index).second) {
      // emplace leaves the first object under the id, so the fault is reported at the later one.
      faults_.add(file, at, "duplicate id " + quotedText(v.asString()));
    }
  } else if (k == "transform") {
    readTransform(v, file, at, o);
  }
}

void SceneParser::readTransform(JsonValue t, const std::string& file, const Where& path,
                                ObjectDesc& o) {
  if (!t.isObject()) {
    faults_.add(file, path, std::string("expected an object, got ") + t.typeName());
    return;
  }
  // Only the keys present are written. An instance that gives just a position therefore keeps the
  // rotation and scale its prefab has set.
  for (JsonValue v : t) {
    const std::string_view k = v.key();
    const Where p = path.member(k);
    glm::vec3 xyz;
    if (k == "position") {
      if (values_.readVec3(v, file, p, xyz)) o.position = xyz;
    } else if (k == "rotation") {
      if (values_.readVec3(v, file, p, xyz)) o.rotation = eulerDegrees(xyz);
    } else if (k == "scale") {
      float uniform;
      // A single number scales all three axes: 2 gives (2, 2, 2).
      if (v.isNumber()) {
        if (values_.readFloat(v, file, p, uniform)) o.scale = glm::vec3(uniform);
      } else if (values_.readVec3(v, file, p, xyz)) {
        o.scale = xyz;
      }
    } else {
      faults_.add(file, p, "unknown key");
    }
  }
}

// --- Components and their fields -----------------------------------------------------------------

// The registered type a component's "type" names; null (with a fault) when there is none.
const TypeInfo* SceneParser::componentType(JsonValue cj, const std::string& file, const Where& at) {
  const JsonValue type = cj.find("type");
  if (!cj.isObject() || !type.isString()) {
    faults_.add(file, at, "expected an object with a \"type\"");
    return nullptr;
  }
  const TypeInfo* info = world_.registry().find(std::string(type.asString()));
  if (!info) faults_.add(file, at, "unknown component type " + quotedText(type.asString()));
  return info;
}

void SceneParser::parseComponents(JsonValue list, const std::string& file, const Where& path,
                                  int scope, int index) {
  const Where at = path.member("components");
  if (!list.isArray()) {
    faults_.add(file, at, "expected an array of components");
    return;
  }
  // Reading components adds no objects, so this reference into desc_->objects stays valid through
  // the loop.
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
void SceneParser::applyComponentFields(JsonValue cj, const std::string& file, const Where& cpath,
                                       int scope, ComponentDesc& c) {
  for (JsonValue v : cj) {
    const std::string_view key = v.key();
    if (key == "type") continue;
    const Where fpath = cpath.member(key);
    if (key == "enabled") {
      if (v.isBool())
        c.enabled = v.asBool();
      else
        faults_.add(file, fpath, std::string("expected bool, got ") + v.typeName());
      continue;
    }
    const FieldInfo* field = c.type->field(std::string(key));
    if (!field) {
      faults_.add(file, fpath, c.type->name + " has no field " + quotedText(key));
      continue;
    }
    ValueDesc value;
    if (!values_.parseFieldValue(*field, v, file, fpath, scope, value)) continue;
    // The list is sorted by FieldInfo address, which gives declaration order as long as a type's
    // fields lie in one array. If "value" is read first and "range" is declared before it, "range"
    // is inserted ahead of it. A field that is already there has its value replaced in place, so
    // no field is listed twice.
    auto at = std::lower_bound(c.fields.begin(), c.fields.end(), field,
                               [](const FieldDesc& f, const FieldInfo* p) { return f.field < p; });
    if (at != c.fields.end() && at->field == field)
      at->value = std::move(value);
    else
      c.fields.insert(at, FieldDesc{field, std::move(value)});
  }
}

}  // namespace sb::scene
