#include "platform/scene/scene_parser.h"

// Sections, in file order: the scene file (parseSceneText, finish) · deferred parts (prefab
// instances read when first activated) · prefab files (read, parsed ahead, appended) · objects
// (parseJson, parseObject, the header and the transform) · components and their fields · prefab
// instances (deferred, placed, parsed here) · overrides.

#include <algorithm>
#include <filesystem>

#include "platform/core/world.h"
#include "platform/scene/scene_references.h"

namespace sb::scene {

namespace {

// nlohmann's message quotes the text it read last, which can be a whole string of the file: that
// part is cut as a quoted value is, and the message made printable.
std::string libraryMessage(const std::string& what) {
  constexpr std::string_view kLastRead = "last read: '";
  const size_t from = what.find(kLastRead);
  const size_t to = what.rfind('\'');
  const size_t cap = 4 * SceneLimits::kQuoted;
  if (from == std::string::npos || to < from + kLastRead.size()) return printable(what, cap);
  const size_t start = from + kLastRead.size();
  return printable(what.substr(0, start), cap) + printable(what.substr(start, to - start)) +
         printable(what.substr(to), cap);
}

}  // namespace

SceneParser::SceneParser(World& world, std::vector<std::string>& errors, LoadBudget& budget)
    : world_(world), budget_(budget), faults_(errors), values_(world, faults_) {}

SceneParser::~SceneParser() = default;

SceneDescPtr SceneParser::parseSceneText(const std::string& text, const std::string& file) {
  if (text.size() > SceneLimits::kFileBytes) {
    faults_.addLine(printable(file) + ": " + fileTooLarge(text.size()));
    return nullptr;
  }
  budget_.takeBytes(text.size());
  auto tree = std::make_shared<JsonTree>();
  if (!parseJson(text, file, *tree, faults_)) return nullptr;
  tree_ = tree;
  const JsonValue doc = tree->root();
  SceneDescPtr desc(new SceneDesc());
  desc_ = desc.get();
  scopes_.push_back(Scope{});
  World& world = world_;
  LoadBudget& budget = budget_;
  const bool defer = defer_;
  readAhead_ = std::make_unique<PrefabReadAhead>(
      world.assetsDir(), world.prefabReadAheadWorkers(),
      [&world, &budget, defer](const std::string& prefab, int depth, PrefabParse& out) {
        parsePrefabFile(world, budget, prefab, depth, defer, out);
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
      int index = parseObject(o, file, at.element(i++), 0, -1, 1);
      if (index >= 0) desc->roots.push_back(index);
    }
  }
  if (!finish(file)) return nullptr;
  if (desc->hasDeferred()) desc->scopes = std::move(scopes_);
  return desc;
}

bool SceneParser::finish(const std::string& file, int part, size_t from) {
  auto spent = [&] {
    if (!budget_.stopped()) return false;
    faults_.replaceWith(budget_.faults(printable(file)));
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

bool SceneParser::parseDeferredPart(SceneDesc& scene, int index, std::vector<int>& parts) {
  if (index < 0 || static_cast<size_t>(index) >= scene.objects.size() ||
      !scene.objects[index].deferred)
    return false;
  const std::string file = scene.objects[index].deferred->file;
  const size_t from = scene.objects.size();
  desc_ = &scene;
  scopes_ = std::move(scene.scopes);
  partsRead_ = &parts;
  struct Restore {  // the scene keeps its scopes whatever happens
    SceneParser& p;
    SceneDesc& scene;
    ~Restore() {
      scene.scopes = std::move(p.scopes_);
      p.partsRead_ = nullptr;
    }
  } restore{*this, scene};
  parseDeferred(index);
  return finish(file, index, from);
}

// The prefab's root takes the index of the object that stood for the instance, which is already
// among its parent's children and counted; then the instance's header and overrides, as
// parsePrefabInstance reads them.
bool SceneParser::parseDeferred(int index) {
  if (index < 0 || !desc_->objects[index].deferred) return false;
  const std::unique_ptr<DeferredPart> d = std::move(desc_->objects[index].deferred);
  const int parent = desc_->objects[index].parent;
  desc_->objects[index] = ObjectDesc{};
  desc_->objects[index].parent = parent;
  scopes_[d->inner].deferred = -1;
  std::shared_ptr<const JsonTree> tree = std::move(tree_);
  std::vector<std::string> open = std::move(openPrefabs_);
  tree_ = d->tree;
  openPrefabs_ = d->openPrefabs;
  const Where place{nullptr, {}, -1, &d->where};
  reuse_ = index;
  const int root = parsePrefabHere(d->prefab, d->file, place.member("prefab"), d->scope, parent,
                                   d->depth, d->inner);
  reuse_ = -1;
  if (root >= 0) {
    readHeader(d->instance, d->file, place, d->scope, index, false);
    ObjectDesc& o = desc_->objects[index];
    if (d->instance.contains("name")) o.placed |= ObjectDesc::kName;
    if (d->instance.contains("tag")) o.placed |= ObjectDesc::kTag;
    const JsonValue t = d->instance.find("transform");
    if (t.contains("position")) o.placed |= ObjectDesc::kPosition;
    if (t.contains("rotation")) o.placed |= ObjectDesc::kRotation;
    if (t.contains("scale")) o.placed |= ObjectDesc::kScale;
    if (const JsonValue overrides = d->instance.find("overrides"); overrides.valid())
      applyOverrides(overrides, d->file, place.member("overrides"), d->scope, d->inner, index);
  }
  tree_ = std::move(tree);
  openPrefabs_ = std::move(open);
  if (partsRead_) partsRead_->push_back(index);
  return true;
}

std::string SceneParser::readPrefab(World& world, LoadBudget& budget, const std::string& prefab,
                                    std::string& text) {
  if (budget.stopped()) return "not read: the scene is past a limit";
  const std::string path = world.assetsDir() + "/" + prefab;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > SceneLimits::kFileBytes)
    return "prefab " + quotedText(prefab) + " is " + fileTooLarge(size);
  if (ec || !budget.takeBytes(size) || !readTextFile(path, text))
    return "cannot open prefab " + quotedText(prefab);
  if (text.size() > SceneLimits::kFileBytes)
    return "prefab " + quotedText(prefab) + " is " + fileTooLarge(text.size());
  return {};
}

void SceneParser::parsePrefabFile(World& world, LoadBudget& budget, const std::string& prefab,
                                  int depth, bool deferInactive, PrefabParse& out) {
  std::string text;
  out.unreadable = readPrefab(world, budget, prefab, text);
  if (!out.unreadable.empty()) return;
  SceneParser sub(world, out.errors, budget);
  sub.defer_ = deferInactive;
  sub.desc_ = &out.desc;
  sub.scopes_.push_back(Scope{});
  sub.openPrefabs_.push_back(prefab);
  auto tree = std::make_shared<JsonTree>();
  if (parseJson(text, prefab, *tree, sub.faults_)) {
    std::string().swap(text);  // the tree holds all it needs; a level's text is 250 KB
    sub.tree_ = tree;
    out.root = sub.parseObject(tree->root(), prefab, Where{}, 0, -1, depth);
    out.scopes = std::move(sub.scopes_);
  }
  out.unshownErrors = sub.faults_.unshown();
}

void SceneParser::shiftScopes(ValueDesc& v, int by) {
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
int SceneParser::appendPrefab(PrefabParse& r, int scope, int parent, int inner) {
  const int offset = static_cast<int>(desc_->objects.size());
  for (size_t i = 0; i < r.scopes.size(); ++i) {
    Scope t = std::move(r.scopes[i]);
    t.parent = i == 0 ? scope : t.parent + inner;
    for (auto& [id, index] : t.ids) index += offset;
    for (auto& [id, sc] : t.instances) sc += inner;
    if (t.deferred >= 0) t.deferred += offset;
    scopes_.push_back(std::move(t));
  }
  desc_->objects.reserve(desc_->objects.size() + r.desc.objects.size());
  for (ObjectDesc& o : r.desc.objects) {
    o.parent = o.parent < 0 ? parent : o.parent + offset;
    for (int& c : o.children) c += offset;
    for (auto& c : o.components)
      for (auto& f : c.fields) shiftScopes(f.value, inner);
    if (o.deferred) {
      o.deferred->scope += inner;
      o.deferred->inner += inner;
    }
    desc_->objects.push_back(std::move(o));
  }
  if (parent >= 0) desc_->objects[parent].children.push_back(offset + r.root);
  return offset + r.root;
}

bool SceneParser::parseJson(const std::string& text, const std::string& file, JsonTree& out,
                            SceneFaults& faults) {
  if (out.parse(text)) return true;
  std::string what = out.error();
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
  if (budget_.stopped()) return -1;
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

template <size_t N>
void SceneParser::checkKeys(JsonValue j, const char* (&keys)[N], const std::string& file,
                            const Where& path) {
  for (JsonValue member : j) {
    bool known = false;
    for (const char* k : keys) known = known || member.key() == k;
    if (!known) faults_.add(file, path.member(member.key()), "unknown key");
  }
}

int SceneParser::newObject(int parent) {
  if (reuse_ >= 0) {
    const int index = reuse_;
    reuse_ = -1;
    return index;
  }
  if (!budget_.takeObject()) return -1;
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
    auto at = std::lower_bound(c.fields.begin(), c.fields.end(), field,
                               [](const FieldDesc& f, const FieldInfo* p) { return f.field < p; });
    if (at != c.fields.end() && at->field == field)
      at->value = std::move(value);
    else
      c.fields.insert(at, FieldDesc{field, std::move(value)});
  }
}

// A prefab instance: the prefab file's object, in a scope of its own, with overrides applied.
int SceneParser::parsePrefabInstance(JsonValue j, const std::string& file, const Where& path,
                                     int scope, int parent, int depth) {
  static const char* kKeys[] = {"prefab", "name", "id", "tag", "active", "transform", "overrides"};
  checkKeys(j, kKeys, file, path);
  const Where at = path.member("prefab");
  const JsonValue prefabValue = j.find("prefab");
  if (!prefabValue.isString()) {
    faults_.expected("a prefab path", prefabValue, file, at);
    return -1;
  }
  const std::string prefab(prefabValue.asString());
  if (!safeRelativePath(prefab)) {
    faults_.add(file, at, "prefab path must stay inside the assets folder");
    return -1;
  }
  for (size_t i = 0; i < openPrefabs_.size(); ++i) {
    if (openPrefabs_[i] != prefab) continue;
    std::string chain;
    for (size_t k = i; k < openPrefabs_.size(); ++k) chain += printable(openPrefabs_[k]) + " -> ";
    faults_.add(file, at, "prefab cycle: " + chain + printable(prefab));
    return -1;
  }
  if (defer_ && placedInactive(j)) return deferPrefab(j, prefab, file, path, scope, parent, depth);
  const int inner = static_cast<int>(scopes_.size());
  const int index = placePrefab(prefab, file, at, scope, parent, depth);
  if (index < 0) return -1;
  // The instance's own header (name, id, placement) wins over the prefab's.
  readHeader(j, file, path, scope, index);
  if (const JsonValue id = j.find("id"); id.isString())
    scopes_[scope].instances[std::string(id.asString())] = inner;
  if (const JsonValue overrides = j.find("overrides"); overrides.valid())
    applyOverrides(overrides, file, path.member("overrides"), scope, inner, index);
  return index;
}

int SceneParser::deferPrefab(JsonValue j, const std::string& prefab, const std::string& file,
                             const Where& path, int scope, int parent, int depth) {
  const int index = newObject(parent);
  if (index < 0) return -1;
  const int inner = static_cast<int>(scopes_.size());
  scopes_.push_back(Scope{scope, {}, {}, index});
  readHeader(j, file, path, scope, index);
  if (const JsonValue id = j.find("id"); id.isString())
    scopes_[scope].instances[std::string(id.asString())] = inner;
  desc_->objects[index].deferred = std::make_unique<DeferredPart>(
      DeferredPart{prefab, file, path.str(), scope, inner, depth, openPrefabs_, tree_, j});
  return index;
}

// The prefab's root, placed under `parent`: taken from the read-ahead when the scene read it
// ahead, parsed here otherwise. Its scope is the next one (scopes_.size() on entry).
int SceneParser::placePrefab(const std::string& prefab, const std::string& file, const Where& at,
                             int scope, int parent, int depth) {
  const int inner = static_cast<int>(scopes_.size());
  std::shared_ptr<PrefabParse> r = readAhead_ ? readAhead_->take(prefab, depth) : nullptr;
  if (!r) return parsePrefabHere(prefab, file, at, scope, parent, depth);
  if (!r->unreadable.empty()) {
    faults_.add(file, at, r->unreadable);
    return -1;
  }
  for (std::string& e : r->errors) faults_.addLine(std::move(e));
  faults_.addUnshown(r->unshownErrors);
  if (r->root < 0) return -1;
  return appendPrefab(*r, scope, parent, inner);
}

int SceneParser::parsePrefabHere(const std::string& prefab, const std::string& file,
                                 const Where& at, int scope, int parent, int depth, int inner) {
  const std::shared_ptr<const PrefabFile> read = prefabFile(prefab);
  if (!read->unreadable.empty()) {
    faults_.add(file, at, read->unreadable);
    return -1;
  }
  for (const std::string& fault : read->faults) faults_.addLine(fault);
  if (!read->faults.empty()) return -1;
  if (inner < 0) {
    inner = static_cast<int>(scopes_.size());
    scopes_.push_back(Scope{scope, {}, {}});
  }
  openPrefabs_.push_back(prefab);
  std::shared_ptr<const JsonTree> placing = std::move(tree_);
  tree_ = std::shared_ptr<const JsonTree>(read, &read->tree);
  const int index = parseObject(read->tree.root(), prefab, Where{}, inner, parent, depth);
  tree_ = std::move(placing);
  openPrefabs_.pop_back();
  return index;
}

std::shared_ptr<const SceneParser::PrefabFile> SceneParser::prefabFile(const std::string& prefab) {
  if (auto kept = files_.find(prefab); kept != files_.end()) {
    budget_.takeBytes(kept->second->bytes);  // every instance counts, read or not
    return kept->second;
  }
  auto read = std::make_shared<PrefabFile>();
  std::string text;
  read->unreadable = readPrefab(world_, budget_, prefab, text);
  read->bytes = text.size();
  if (read->unreadable.empty()) {
    SceneFaults faults(read->faults);
    parseJson(text, prefab, read->tree, faults);
  }
  if (read->bytes < kKeepFilesBelow) files_.emplace(prefab, read);
  return read;
}

// Overrides: {"components": [...], "objects": {"innerId": {...}}, plus header keys}. Values are
// read in the placing file's scope: a scene can hand its own objects to a prefab's fields.
void SceneParser::applyOverrides(JsonValue o, const std::string& file, const Where& path, int scope,
                                 int inner, int index) {
  if (!o.isObject()) {
    faults_.expected("an object", o, file, path);
    return;
  }
  for (JsonValue v : o) {
    const std::string_view k = v.key();
    const Where at = path.member(k);
    if (k == "components") {
      overrideComponents(v, file, at, scope, index);
    } else if (k == "objects") {
      if (!v.isObject()) {
        faults_.expected("an object of ids", v, file, at);
        continue;
      }
      for (JsonValue inside : v) {
        const Where opath = at.member(inside.key());
        auto found = scopes_[inner].ids.find(std::string(inside.key()));
        if (found == scopes_[inner].ids.end()) {
          faults_.add(file, opath, "the prefab has no object with id " + quotedText(inside.key()));
          continue;
        }
        applyOverrides(inside, file, opath, scope, inner, found->second);
      }
    } else if (k == "name" || k == "tag" || k == "active" || k == "transform") {
      readHeaderKey(v, file, path, scope, index);
    } else {
      faults_.add(file, at, "unknown key");
    }
  }
}

void SceneParser::overrideComponents(JsonValue list, const std::string& file, const Where& path,
                                     int scope, int index) {
  if (!list.isArray()) {
    faults_.expected("an array of components", list, file, path);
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

}  // namespace sb::scene
