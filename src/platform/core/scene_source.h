#pragma once
// SceneSource: where World gets a scene's objects from. Core declares it and never reads a file
// format; the scene-file reader (platform/scene) implements it, and the app gives each world one
// when it makes it (World's constructor).
//
// A load has two halves so that a scene with faults changes nothing: read() checks the whole
// scene before the world lets go of the old one, and SceneSource::Scene::build() then creates the
// new objects. build() uses only the public building API (World::createObject,
// Object::addComponent, the setters, FieldInfo::set); World runs it inside World::build(), so
// that nothing wakes until every object and field is in place.

#include <memory>
#include <string>
#include <vector>

namespace sb {

class World;
class Object;

class SceneSource {
 public:
  // A scene read and checked whole, not yet built.
  class Scene {
   public:
    virtual ~Scene() = default;
    // Creates the scene's objects in `world` (not yet woken) and returns its roots in file
    // order. Called at most once: the scene's values move into the objects.
    virtual std::vector<Object*> build(World& world) = 0;
  };

  virtual ~SceneSource() = default;
  // Reads and checks the scene `name`, or the scene JSON `text` when given (`name` then stands
  // for the file in fault messages). Null when the scene must not load, with one fault per entry
  // in `faults`.
  virtual std::unique_ptr<Scene> read(World& world, const std::string& name,
                                      const std::string* text,
                                      std::vector<std::string>& faults) = 0;
};

}  // namespace sb
