#pragma once
// Component: the base of everything placed on an object, engine parts and game roles alike.
//
// Lifecycle, for a component on an object that is active in the hierarchy (the world drives it):
//   awake()      once, when the object first becomes active in the hierarchy, even if disabled;
//   onEnable()   after awake when enabled, and whenever it becomes enabled and active again;
//   start()      once, in the first frame in which it is enabled and active, before update();
//   update(), lateUpdate(), fixedUpdate(), onTriggerEnter/Stay()   only while enabled and active;
//   onDisable()  when it stops being enabled and active;
//   onDestroy()  when its object is destroyed (end of frame), if it had woken.
// A type only gets the per-frame calls it overrides (see Registry::add).

#include <functional>
#include <string_view>

#include "platform/core/value.h"

namespace sb {

class Object;
class Transform;
class World;
// Defined by physics; named here only because trigger calls are part of the lifecycle above.
class Collider;
struct TypeInfo;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  Transform& transform() const;
  World& world() const { return *world_; }
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  // Enabling or disabling notifies onEnable/onDisable when the object is active in the hierarchy
  // (never inside World::build, where the object is not yet).
  void setEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // A timed call: run the registered operation `op` of this component after `seconds` of game
  // time. Fires even while the component is disabled or its object inactive; dropped when the
  // component is destroyed. Unknown names are logged and ignored.
  void invoke(std::string_view op, float seconds);
  void invoke(std::string_view op, float seconds, Value arg);

  // A waiting routine: after `seconds` of game time run `step`. Suspended while the object is
  // inactive in the hierarchy; dropped with the component. `step` may start the next wait.
  void startRoutine(float seconds, std::function<void()> step);

  // Engine callbacks, overridden by the types that need them.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void fixedUpdate() {}
  virtual void onTriggerEnter(Collider& other) { (void)other; }
  virtual void onTriggerStay(Collider& other) { (void)other; }
  virtual void onDestroy() {}

  // The local-space bounds of what this component shows (a mesh), if it shows anything; a box
  // collider added at run time takes its size from the first component that answers.
  virtual bool localBounds(glm::vec3& min, glm::vec3& max) const {
    (void)min;
    (void)max;
    return false;
  }

 private:
  friend class Object;
  friend class World;

  Object* object_ = nullptr;
  // The world and the object's activity in the hierarchy, kept beside the flags below, so that
  // the per-frame passes read one cache line per component and never the object.
  World* world_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool objectActive_ = false;  // = object_->activeInHierarchy(), set by Object
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool notifiedEnabled_ = false;  // onEnable delivered and onDisable not yet
};

}  // namespace sb
