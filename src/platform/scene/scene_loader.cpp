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
  // Read straight into the string: a stream buffer and its copy were two more level-sized
  // allocations per file.
  out.resize(static_cast<size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  out.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

void SceneDescDeleter::operator()(SceneDesc* d) const {
  delete d;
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
  scene::LoadBudget budget;
  scene::SceneParser parser(world_, errors_, budget);
  return parser.parseSceneText(text, label);
}

// --- Instantiation ---------------------------------------------------------------------------

namespace {

using scene::FieldDesc;
using scene::ValueDesc;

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
    const scene::ObjectDesc& d = desc.objects[i];
    Object* parent = d.parent >= 0 ? made[d.parent] : nullptr;
    Object& o = world_.createObject(d.name, parent);
    o.setTag(d.tag);
    o.setActive(d.active);  // inside World::build: recorded, woken when the build ends
    o.transform().setLocalPosition(d.position);
    o.transform().setLocalRotation(d.rotation);
    o.transform().setLocalScale(d.scale);
    for (const scene::ComponentDesc& cd : d.components) {
      o.addComponent(*cd.type)->setEnabled(cd.enabled);
    }
    made[i] = &o;
  }
  // Fields last: references may point at any object of the file.
  for (size_t i = 0; i < desc.objects.size(); ++i) {
    scene::ObjectDesc& d = desc.objects[i];
    for (size_t k = 0; k < d.components.size(); ++k) {
      Component& c = *made[i]->components()[k];
      for (FieldDesc& f : d.components[k].fields) setField(c, f, made);
    }
  }
  std::vector<Object*> roots;
  for (int r : desc.roots) roots.push_back(made[r]);
  return roots;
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
