#include "platform/scene/scene_parser.h"

// The prefab half of the scene parser. Sections (each under a "// --- NAME" banner):
//   Deferred parts                prefab instances read when first activated
//   Prefab files                  read, parsed ahead, appended
//   Prefab instances              deferred, placed, parsed here
//   Overrides                     an instance's changes to its prefab's objects and components

#include <filesystem>

#include "platform/core/world.h"
#include "platform/scene/scene_references.h"

namespace sb::scene {

// --- Deferred parts ------------------------------------------------------------------------------

bool SceneParser::parseDeferredPart(SceneDesc& scene, int index, std::vector<int>& parts) {
  if (index < 0 || static_cast<size_t>(index) >= scene.objects.size() ||
      !scene.objects[index].deferred)
    return false;
  // Copied, because parseDeferred moves the DeferredPart out of the object before finish needs the
  // name.
  const std::string file = scene.objects[index].deferred->file;
  // New objects are appended from here on, while the part's root stays at `index`. In a scene of
  // 40 objects whose part is object 7, the root remains 7 and its descendants start at 40; finish
  // needs both numbers to find what was just read.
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
  // A part already read has no DeferredPart left, so asking for it again returns false and changes
  // nothing. True means only that the part was taken up: its faults are in faults_, and finish
  // gives the verdict.
  if (index < 0 || !desc_->objects[index].deferred) return false;
  const std::unique_ptr<DeferredPart> d = std::move(desc_->objects[index].deferred);
  const int parent = desc_->objects[index].parent;
  desc_->objects[index] = ObjectDesc{};
  desc_->objects[index].parent = parent;
  // The scope reserved by deferPrefab is about to be filled, so it no longer marks an unread part.
  scopes_[d->inner].deferred = -1;
  // This can run in the middle of another parse's finish, so the current tree and prefab chain are
  // put aside and restored at the end. The chain saved with the instance takes their place, and a
  // cycle through it is still found.
  std::shared_ptr<const JsonTree> tree = std::move(tree_);
  std::vector<std::string> open = std::move(openPrefabs_);
  tree_ = d->tree;
  openPrefabs_ = d->openPrefabs;
  // The instance's place was saved as text, and further keys are added after it, so messages name
  // the same path as if the instance had been read with the scene. It points into `d`, which lives
  // until the end of this call.
  const Where place{nullptr, {}, -1, &d->where};
  reuse_ = index;
  const int root = parsePrefabHere(d->prefab, d->file, place.member("prefab"), d->scope, parent,
                                   d->depth, d->inner);
  // A prefab that cannot be read never reaches newObject; a leftover index would then be given to
  // the next unrelated object.
  reuse_ = -1;
  if (root >= 0) {
    // The id is left out because deferPrefab has already entered it in the scope; entering it
    // again would be reported as a duplicate.
    readHeader(d->instance, d->file, place, d->scope, index, false);
    ObjectDesc& o = desc_->objects[index];
    // `placed` records which header values the instance gives itself, as opposed to those from the
    // prefab. An instance with a name and only a position in its transform gets kName and
    // kPosition.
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

// --- Prefab files --------------------------------------------------------------------------------

std::string SceneParser::readPrefab(World& world, LoadTally& tally, const std::string& prefab,
                                    std::string& text) {
  if (tally.stopped()) return "not read: the scene is past a limit";
  const std::string path = world.assetsDir() + "/" + prefab;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // On an error file_size returns the largest uintmax_t, so `ec` has to be tested before the size
  // means anything.
  if (!ec && size > SceneLimits::kFileBytes)
    return "prefab " + quotedText(prefab) + " is " + fileTooLarge(size);
  // The size is counted before the file is read, so that a file over the scene's total is refused
  // before its text takes memory.
  if (ec || !tally.takeBytes(size) || !readTextFile(path, text))
    return "cannot open prefab " + quotedText(prefab);
  // The file may have grown since its size was asked, so the text really read is measured again.
  if (text.size() > SceneLimits::kFileBytes)
    return "prefab " + quotedText(prefab) + " is " + fileTooLarge(text.size());
  return {};
}

// The result is numbered on its own, with objects and scopes from 0, because the parser cannot
// know where it will be placed. References are left unbound: they may name ids of the placing
// file, which is not visible here. World and tally are the only state shared with other parsers.
void SceneParser::parsePrefabFile(World& world, LoadTally& tally, const std::string& prefab,
                                  int depth, bool deferInactive, PrefabParse& out) {
  std::string text;
  out.unreadable = readPrefab(world, tally, prefab, text);
  if (!out.unreadable.empty()) return;
  SceneParser sub(world, out.errors, tally);
  sub.defer_ = deferInactive;
  sub.desc_ = &out.desc;
  sub.scopes_.push_back(Scope{});
  // The chain begins with this file, so an instance of itself further down is reported as a cycle.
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

// Adds `by` to each scope number in a value, including those in binding arguments and list items,
// which can hold references of their own. A number left unshifted would look its id up in another
// file's scope.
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
  // Requires `inner` to equal scopes_.size(), since the scopes are added at the end. With 40
  // objects and 3 scopes present, the prefab's object 2 becomes 42 and its scope 1 becomes 4,
  // while its scope 0 gets the placing scope as parent. The objects were counted in the shared
  // tally when they were parsed, so they are not counted again here.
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
    // A part deferred inside the prefab carries scope numbers as well, and they must be shifted
    // for it to be built later in the right scopes.
    if (o.deferred) {
      o.deferred->scope += inner;
      o.deferred->inner += inner;
    }
    desc_->objects.push_back(std::move(o));
  }
  if (parent >= 0) desc_->objects[parent].children.push_back(offset + r.root);
  return offset + r.root;
}

// --- Prefab instances ----------------------------------------------------------------------------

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
  // Only files still being parsed are compared, so placing one prefab many times side by side is
  // no cycle. With a, b and c open, an instance of b inside c gives "b -> c -> b".
  for (size_t i = 0; i < openPrefabs_.size(); ++i) {
    if (openPrefabs_[i] != prefab) continue;
    std::string chain;
    for (size_t k = i; k < openPrefabs_.size(); ++k) chain += printable(openPrefabs_[k]) + " -> ";
    faults_.add(file, at, "prefab cycle: " + chain + printable(prefab));
    return -1;
  }
  // Path and cycle faults are found before this point, so a deferred instance has them reported
  // with the scene even though its file is not read.
  if (defer_ && placedInactive(j)) return deferPrefab(j, prefab, file, path, scope, parent, depth);
  // Taken before the prefab is placed, because prefabs nested in it add scopes after its own.
  const int inner = static_cast<int>(scopes_.size());
  const int index = placePrefab(prefab, file, at, scope, parent, depth);
  if (index < 0) return -1;
  // The instance's own header (name, id, placement) wins over the prefab's.
  readHeader(j, file, path, scope, index);
  // An instance's id is entered twice: readHeader maps it to the root object, for "inst", and this
  // maps it to the prefab's scope, for "inst.inner".
  if (const JsonValue id = j.find("id"); id.isString())
    scopes_[scope].instances[std::string(id.asString())] = inner;
  // Applied last, so a name given under "overrides" wins over the name the instance itself gives.
  if (const JsonValue overrides = j.find("overrides"); overrides.valid())
    applyOverrides(overrides, file, path.member("overrides"), scope, inner, index);
  return index;
}

// Makes the one object that stands for the instance and reserves an empty scope marked with its
// index. With the id entered in both maps, the rest of the scene can refer to the object now, and
// the resolver can tell that a reference reaching inside needs the file.
int SceneParser::deferPrefab(JsonValue j, const std::string& prefab, const std::string& file,
                             const Where& path, int scope, int parent, int depth) {
  const int index = newObject(parent);
  if (index < 0) return -1;
  const int inner = static_cast<int>(scopes_.size());
  scopes_.push_back(Scope{scope, {}, {}, index});
  readHeader(j, file, path, scope, index);
  if (const JsonValue id = j.find("id"); id.isString())
    scopes_[scope].instances[std::string(id.asString())] = inner;
  // Everything the later read needs is stored here: the path as text, the chain of open prefabs,
  // and the tree, which keeps the instance's JSON `j` valid.
  desc_->objects[index].deferred = std::make_unique<DeferredPart>(
      DeferredPart{prefab, file, path.str(), scope, inner, depth, openPrefabs_, tree_, j});
  return index;
}

// The prefab's root, placed under `parent`: taken from the read-ahead when the scene read it
// ahead, parsed here otherwise. Its scope is the next one (scopes_.size() on entry).
int SceneParser::placePrefab(const std::string& prefab, const std::string& file, const Where& at,
                             int scope, int parent, int depth) {
  const int inner = static_cast<int>(scopes_.size());
  // The depth is part of the request because nesting limits were checked with it while the file
  // was parsed ahead.
  std::shared_ptr<PrefabParse> r = readAhead_ ? readAhead_->take(prefab, depth) : nullptr;
  if (!r) return parsePrefabHere(prefab, file, at, scope, parent, depth);
  if (!r->unreadable.empty()) {
    faults_.add(file, at, r->unreadable);
    return -1;
  }
  // These lines already name the prefab file and the path inside it, so they are added as they
  // stand, without the instance's place.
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
  // A deferred part passes the scope reserved for it, whose parent is already set; `scope` is used
  // only when a new one is made.
  if (inner < 0) {
    inner = static_cast<int>(scopes_.size());
    scopes_.push_back(Scope{scope, {}, {}});
  }
  openPrefabs_.push_back(prefab);
  std::shared_ptr<const JsonTree> placing = std::move(tree_);
  // This pointer shares ownership of the whole PrefabFile while pointing at its tree, so the tree
  // stays alive even for a file that is not kept in files_.
  tree_ = std::shared_ptr<const JsonTree>(read, &read->tree);
  const int index = parseObject(read->tree.root(), prefab, Where{}, inner, parent, depth);
  tree_ = std::move(placing);
  openPrefabs_.pop_back();
  return index;
}

std::shared_ptr<const SceneParser::PrefabFile> SceneParser::prefabFile(const std::string& prefab) {
  if (auto kept = files_.find(prefab); kept != files_.end()) {
    tally_.takeBytes(kept->second->bytes);  // every instance counts, read or not
    return kept->second;
  }
  auto read = std::make_shared<PrefabFile>();
  std::string text;
  read->unreadable = readPrefab(world_, tally_, prefab, text);
  read->bytes = text.size();
  if (read->unreadable.empty()) {
    // The faults go to the file's own list rather than to faults_, so that each instance of a kept
    // file can report them.
    SceneFaults faults(read->faults);
    parseJson(text, prefab, read->tree, faults);
  }
  // A file of 65,535 bytes is kept and one of 65,536 is read again for its next instance. A file
  // that could not be opened has no text, counts as 0 bytes and is kept too, so it is not looked
  // for again.
  if (read->bytes < kKeepFilesBelow) files_.emplace(prefab, read);
  return read;
}

// --- Overrides -----------------------------------------------------------------------------------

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
        // Ids are looked up in the prefab's own scope only, at each level of nesting. The root of
        // an instance nested in the prefab can be reached by its id, but not the objects inside
        // that instance.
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

// Changes the first component of the named type, or adds one, enabled, when the object has none.
// Fields the override does not mention keep the prefab's values, and if the list names a type
// twice, both entries go to the same component and the later value wins.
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
      // Taken after push_back, which may move the components and leave earlier pointers to them
      // dangling.
      target = &comps.back();
    }
    applyComponentFields(cj, file, cpath, scope, *target);
  }
}

}  // namespace sb::scene
