#pragma once
// Object and Transform: the scene's things and where they are.
//
// Axes: +X right, +Y up, +Z forward (left-handed, as the level files are authored). Rotations are
// unit quaternions. The world pose is derived from the parent chain on demand.
//
// Objects are created and owned by a World; components are owned by their object. Destroying is
// deferred to the end of the frame (World::destroy). A scene reader builds objects through this
// public API inside World::build (see there).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace sb {

class World;
struct TypeInfo;

class Transform {
 public:
  Object& object() const { return *object_; }

  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  void setLocalPosition(glm::vec3 p);
  void setLocalRotation(glm::quat r);
  void setLocalScale(glm::vec3 s);

  // World pose.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void setPosition(glm::vec3 world);
  void setRotation(glm::quat world);
  glm::mat4 localToWorld() const;

  // Unit axes of this transform in world space.
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  // Moves by `delta` given in this transform's own axes (self) or in world axes.
  void translateLocal(glm::vec3 delta);
  void translateWorld(glm::vec3 delta);

  Transform* parent() const;
  size_t childCount() const;
  Transform* child(size_t i) const;
  // Re-parents; by default keeps the world pose. nullptr makes a root.
  void setParent(Transform* parent, bool keepWorldPose = true);

  // Changes whenever this pose or an ancestor's changes; lets the physics and the renderer skip
  // objects that did not move.
  uint64_t version() const { return version_; }

 private:
  friend class Object;
  void touch();

  Object* object_ = nullptr;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  uint64_t version_ = 1;
};

// What an object placed unbuilt holds: its components and children, made when the object first
// becomes active in the hierarchy (or when build() asks). A scene's inactive prefab instances are
// placed so (see scene_loader.h): a level costs nothing until it is played.
class ObjectBuilder {
 public:
  virtual ~ObjectBuilder() = default;
  // Adds the object's components and children; nothing wakes until the build is complete.
  virtual void build(Object& object) = 0;
};

class Object {
 public:
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Waking, enabling and disabling follow for this object and its descendants (inside
  // World::build only the flag is recorded; the world wakes what was built when it ends).
  void setActive(bool active);

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Object* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  void setParent(Object* parent, bool keepWorldPose = true);

  // Components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // Depth first, self first; inactive objects are skipped unless asked for.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Object* c : children_)
      if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // Adds a registered component; it wakes at once if this object is active in the hierarchy.
  Component* addComponent(const TypeInfo& type);
  template <class T>
  T* addComponent();

  // An unbuilt object is built by `builder` when it first becomes active in the hierarchy, before
  // anything of it wakes; what the build makes takes the object's place in scene order.
  void setBuilder(std::unique_ptr<ObjectBuilder> builder) { builder_ = std::move(builder); }
  bool built() const { return !builder_; }
  // Builds it now if it is unbuilt, leaving it as active as it is.
  void build();

  bool destroyRequested() const { return destroyRequested_; }
  bool persistent() const { return persistent_; }
  // Scene order across the world, for lookups: creation order, except that what an unbuilt object
  // builds comes right after it.
  uint64_t sequence() const { return sequence_; }
  detail::SlotId slot() const { return slot_; }

 private:
  friend class World;
  friend class Component;
  friend class Transform;
  Object(World& world, std::string name, uint64_t sequence);

  void refreshActivity(bool parentActive);
  void wake(Component& c);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the world first refreshes it
  bool destroyRequested_ = false;
  bool destroyNotified_ = false;  // its destroy notifications were delivered
  bool persistent_ = false;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::unique_ptr<ObjectBuilder> builder_;  // null once built
  Transform transform_;
  uint64_t sequence_;
  detail::SlotId slot_;
};

}  // namespace sb
