#include "platform/scene/scene_loader.h"

// The loader's parts, one job each:
//   scene_desc.h          the descriptions a checked file becomes
//   scene_parser.*        objects, prefab instances and overrides
//   scene_values.*        field values (plain values, lists, references, bindings)
//   prefab_read_ahead.*   a scene's prefab files parsed on worker threads
//   scene_references.*    references bound to objects once a file is read
//   scene_faults.*        the fault lines
// This file: reading a file, the loader's front, and instantiation.

#include <filesystem>
#include <fstream>
#include <typeinfo>
#include <variant>

#include "platform/core/world.h"
#include "platform/scene/scene_desc.h"
#include "platform/scene/scene_parser.h"

namespace sb {

bool readTextFile(const std::string& path, std::string& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) return false;
  // Read straight into the string: a stream buffer and its copy would be two more file-sized
  // allocations.
  out.resize(static_cast<size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  out.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

void SceneDescDeleter::operator()(SceneDesc* d) const {
  delete d;
}

bool SceneDesc::hasDeferred() const {
  for (const scene::ObjectDesc& o : objects)
    if (o.deferred) return true;
  return false;
}

SceneLoader::SceneLoader(World& world) : world_(world) {}
SceneLoader::~SceneLoader() = default;

SceneDescPtr SceneLoader::parseScene(const std::string& name) {
  errors_.clear();
  const std::string file = name + ".json";
  const std::string path = world_.assetsDir() + "/scenes/" + file;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > SceneLimits::kFileBytes) {
    errors_.push_back(scene::printable(file) + ": " + scene::fileTooLarge(size));
    return nullptr;
  }
  std::string text;
  if (!readTextFile(path, text)) {
    errors_.push_back(scene::printable(file) + ": cannot open " + scene::printable(path));
    return nullptr;
  }
  return parseText(text, file);
}

SceneDescPtr SceneLoader::parseText(const std::string& text, const std::string& label) {
  errors_.clear();
  auto tally = std::make_shared<scene::LoadTally>();
  scene::SceneParser parser(world_, errors_, *tally);
  parser.setDeferInactive(deferInactive_);
  SceneDescPtr desc = parser.parseSceneText(text, label);
  if (desc && desc->hasDeferred()) desc->tally = std::move(tally);
  return desc;
}

// --- Instantiation ---------------------------------------------------------------------------

namespace {

using scene::FieldDesc;
using scene::ObjectDesc;
using scene::ValueDesc;
using Made = std::vector<Ref<Object>>;

Component* componentOf(Object* o, const TypeInfo* type) {
  if (!o) return nullptr;
  for (const auto& c : o->components())
    if (&c->type() == type) return c.get();
  return nullptr;
}

// Values are moved out: a description is instantiated once.
Value toValue(ValueDesc& v, const Made& made) {
  switch (v.kind) {
    case ValueDesc::Kind::Plain:
      return std::move(v.plain);
    case ValueDesc::Kind::ObjectRef:
      return Ref<Object>(v.link && v.link->object >= 0 ? made[v.link->object].get() : nullptr);
    case ValueDesc::Kind::ComponentRef:
      return Ref<Component>(v.link && v.link->object >= 0
                                ? componentOf(made[v.link->object].get(), v.link->component)
                                : nullptr);
    case ValueDesc::Kind::Bindings: {
      std::vector<Binding> out;
      if (!v.link) return out;
      for (auto& b : v.link->bindings) {
        Binding binding;
        if (b.op) {
          binding.target = Ref<Component>(componentOf(made[b.object].get(), b.component));
          binding.op = b.op;
          if (b.arg) binding.arg = toValue(*b.arg, made);
        } else {
          binding.targetObject = made[b.object];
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

void setField(Component& c, FieldDesc& f, const Made& made) {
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

// An unbuilt prefab instance's object: its part is read, checked and made when it is first
// active. A fault is logged, each line as at a load, and leaves the object as it stands.
class DeferredBuilder : public ObjectBuilder {
 public:
  DeferredBuilder(std::shared_ptr<SceneDesc> scene, int index)
      : scene_(std::move(scene)), index_(index) {}
  void build(Object& object) override { SceneLoader(object.world()).buildPart(scene_, index_); }

 private:
  std::shared_ptr<SceneDesc> scene_;
  int index_;
};

}  // namespace

void SceneLoader::setHeader(Object& o, const ObjectDesc& d, uint8_t keep) {
  if (!(keep & ObjectDesc::kName)) o.setName(d.name);
  if (!(keep & ObjectDesc::kTag)) o.setTag(d.tag);
  if (!(keep & ObjectDesc::kPosition)) o.transform().setLocalPosition(d.position);
  if (!(keep & ObjectDesc::kRotation)) o.transform().setLocalRotation(d.rotation);
  if (!(keep & ObjectDesc::kScale)) o.transform().setLocalScale(d.scale);
}

void SceneLoader::make(SceneDesc& desc, const std::shared_ptr<SceneDesc>& kept,
                       const std::vector<int>& roots, bool rootsExist) {
  Made& made = desc.made;
  made.resize(desc.objects.size());
  // Parents first, in tree order: a part read later sits at the end of the descriptions but in
  // its place in the tree, and scene order follows the tree.
  std::vector<int> order, stack;
  for (int root : roots) {
    stack.push_back(root);
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      ObjectDesc& d = desc.objects[i];
      Object* o = nullptr;
      if (rootsExist && i == root) {
        o = made[i].get();
        if (!o) continue;  // destroyed before its part was read
        o->setBuilder(nullptr);
        setHeader(*o, d, d.placed);
      } else {
        Object* parent = d.parent >= 0 ? made[d.parent].get() : nullptr;
        o = &world_.createObject(d.name, parent);
        o->setActive(d.active);  // recorded only: nothing wakes inside a build
        setHeader(*o, d, ObjectDesc::kName);
        made[i] = o;
      }
      for (const scene::ComponentDesc& cd : d.components) {
        o->addComponent(*cd.type)->setEnabled(cd.enabled);
      }
      if (d.deferred) o->setBuilder(std::make_unique<DeferredBuilder>(kept, i));
      order.push_back(i);
      for (auto c = d.children.rbegin(); c != d.children.rend(); ++c) stack.push_back(*c);
    }
  }
  // Fields last: references may point at any object of the file. What is set is dropped from
  // the descriptions, which a scene with deferred parts keeps.
  for (int i : order) {
    ObjectDesc& d = desc.objects[i];
    Object& o = *made[i].get();
    for (size_t k = 0; k < d.components.size(); ++k) {
      Component& c = *o.components()[k];
      for (FieldDesc& f : d.components[k].fields) setField(c, f, made);
      std::vector<FieldDesc>().swap(d.components[k].fields);
    }
  }
}

std::vector<Object*> SceneLoader::instantiate(SceneDesc& desc) {
  std::shared_ptr<SceneDesc> kept;
  SceneDesc* d = &desc;
  if (desc.hasDeferred()) {
    kept = std::make_shared<SceneDesc>(std::move(desc));
    d = kept.get();
  }
  make(*d, kept, d->roots, false);
  std::vector<Object*> roots;
  for (int r : d->roots) roots.push_back(d->made[r].get());
  return roots;
}

void SceneLoader::buildPart(const std::shared_ptr<SceneDesc>& scene, int index) {
  errors_.clear();
  std::vector<int> parts;
  if (!scene->tally) return;
  scene::SceneParser parser(world_, errors_, *scene->tally);
  if (!parser.parseDeferredPart(*scene, index, parts)) {
    std::string faults;
    for (const std::string& e : errors_) {
      world_.log().write(e);
      faults += e + "\n";
    }
    world_.reportBrokenPart(faults);  // the scene cannot be played without it
    return;
  }
  make(*scene, scene, parts, true);
}

// --- The world's scene source ------------------------------------------------------------------

namespace {

class CheckedScene final : public SceneSource::Scene {
 public:
  explicit CheckedScene(SceneDescPtr desc) : desc_(std::move(desc)) {}
  std::vector<Object*> build(World& world) override {
    return SceneLoader(world).instantiate(*desc_);
  }

 private:
  SceneDescPtr desc_;
};

class SceneFiles final : public SceneSource {
 public:
  std::unique_ptr<Scene> read(World& world, const std::string& name, const std::string* text,
                              std::vector<std::string>& faults) override {
    SceneLoader loader(world);
    SceneDescPtr desc = text ? loader.parseText(*text, name) : loader.parseScene(name);
    faults = loader.errors();
    if (!desc) return nullptr;
    return std::make_unique<CheckedScene>(std::move(desc));
  }
};

}  // namespace

std::unique_ptr<SceneSource> sceneFiles() {
  return std::make_unique<SceneFiles>();
}

}  // namespace sb
