/*
 * Implements the object tree: poses, activity, component waking and the slots that weak references
 * rely on. A Transform stores only its local pose; world values are computed by walking up the
 * parents on each call, and every change bumps the version of the whole subtree. Activity flows
 * down: setActive() and setParent() end in refreshActivity(), which updates the components' flags,
 * runs their callbacks through wake() or onDisable(), and then visits the children.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"

namespace sb {

namespace {

std::vector<uint32_t>& freeSlots() {
  static std::vector<uint32_t> list;
  return list;
}

}  // namespace

detail::SlotId slotOf(const Object* p) {
  return p->slot();
}
// A component shares its object's slot, so a component reference goes stale together with the
// object.
detail::SlotId slotOf(const Component* p) {
  return p->object().slot();
}
detail::SlotId slotOf(const Transform* p) {
  return p->object().slot();
}

// --- Transform ---------------------------------------------------------------------------------

void Transform::touch() {
  // Descendants are touched too, since their world poses depend on this one.
  ++version_;
  for (Object* c : object_->children_) c->transform_.touch();
}

void Transform::setLocalPosition(glm::vec3 p) {
  localPosition_ = p;
  touch();
}

void Transform::setLocalRotation(glm::quat r) {
  localRotation_ = glm::normalize(r);
  touch();
}

void Transform::setLocalScale(glm::vec3 s) {
  localScale_ = s;
  touch();
}

glm::mat4 Transform::localToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                    glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
  if (object_->parent_) return object_->parent_->transform_.localToWorld() * local;
  return local;
}

glm::vec3 Transform::position() const {
  if (!object_->parent_) return localPosition_;
  // The object's own rotation and scale do not move its origin, so the parent's matrix alone
  // places it.
  return glm::vec3(object_->parent_->transform_.localToWorld() * glm::vec4(localPosition_, 1.0f));
}

glm::quat Transform::rotation() const {
  if (!object_->parent_) return localRotation_;
  return object_->parent_->transform_.rotation() * localRotation_;
}

// Multiplies scales axis by axis and ignores the rotations between levels, so under a rotated,
// unevenly scaled hierarchy it is an approximation.
glm::vec3 Transform::lossyScale() const {
  if (!object_->parent_) return localScale_;
  return object_->parent_->transform_.lossyScale() * localScale_;
}

void Transform::setPosition(glm::vec3 world) {
  if (!object_->parent_) {
    setLocalPosition(world);
    return;
  }
  glm::mat4 inv = glm::inverse(object_->parent_->transform_.localToWorld());
  // With a parent at x = 10 scaled by 2, world x = 14 becomes local x = 2.
  setLocalPosition(glm::vec3(inv * glm::vec4(world, 1.0f)));
}

void Transform::setRotation(glm::quat world) {
  if (!object_->parent_) {
    setLocalRotation(world);
    return;
  }
  setLocalRotation(glm::inverse(object_->parent_->transform_.rotation()) * world);
}

void Transform::translateLocal(glm::vec3 delta) {
  // The delta is rotated but not scaled: it is a distance in world units along the object's own
  // axes.
  setPosition(position() + rotation() * delta);
}

void Transform::translateWorld(glm::vec3 delta) {
  setPosition(position() + delta);
}

Transform* Transform::parent() const {
  return object_->parent_ ? &object_->parent_->transform_ : nullptr;
}

size_t Transform::childCount() const {
  return object_->children_.size();
}

Transform* Transform::child(size_t i) const {
  Object* c = object_->child(i);
  return c ? &c->transform_ : nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  object_->setParent(parent ? &parent->object() : nullptr, keepWorldPose);
}

// --- Object ------------------------------------------------------------------------------------

Object::Object(World& world, std::string name, uint64_t sequence)
    : world_(&world), name_(std::move(name)), sequence_(sequence) {
  transform_.object_ = this;
  auto& freeList = freeSlots();
  auto& slots = detail::g_slots;
  uint32_t index;
  if (!freeList.empty()) {
    index = freeList.back();
    freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[index].object = this;
  slot_ = {index, slots[index].generation};
}

Object::~Object() {
  auto& s = detail::g_slots[slot_.index];
  s.object = nullptr;
  // Makes every SlotId taken from this object mismatch once the slot is reused. When the counter
  // wraps, 0 is skipped.
  if (++s.generation == 0) s.generation = 1;
  freeSlots().push_back(slot_.index);
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as having an active parent.
  refreshActivity(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::refreshActivity(bool parentActive) {
  if (world_->building_) return;  // a scene being built wakes all at once when complete
  const bool now = activeSelf_ && parentActive;
  if (now == activeInHierarchy_) return;
  // Runs while activeInHierarchy_ is still false, so wake() ignores components added here and the
  // loop below wakes them.
  if (now && builder_) world_->buildPart(*this);
  activeInHierarchy_ = now;
  // All flags are set before the first callback, so a component that asks about a sibling sees the
  // new state.
  for (auto& c : components_) c->objectActive_ = now;
  if (now) {
    // Components added by a waking component are woken by addComponent itself.
    for (size_t i = 0; i < components_.size(); ++i) wake(*components_[i]);
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (c.notifiedEnabled_) {
        // Cleared before the call, so a nested change of activity cannot deliver onDisable()
        // twice.
        c.notifiedEnabled_ = false;
        c.onDisable();
      }
    }
  }
  // A child may leave (re-parent itself) while it wakes; walk the children as they were.
  if (children_.empty()) return;
  const std::vector<Object*> children = children_;
  for (Object* c : children)
    if (c->parent_ == this) c->refreshActivity(now);
}

void Object::build() {
  if (builder_) world_->buildPart(*this);
}

void Object::wake(Component& c) {
  if (!activeInHierarchy_) return;
  if (!c.awoken_) {
    // Set before awake(), which may lead back here, so that awake() runs only once.
    c.awoken_ = true;
    c.awake();
  }
  // Activity is tested again because awake() may have deactivated the object. A disabled component
  // is woken but gets no onEnable() yet.
  if (c.enabled_ && !c.notifiedEnabled_ && activeInHierarchy_) {
    c.notifiedEnabled_ = true;
    c.onEnable();
    world_->queueStart(c);
  }
}

void Object::setParent(Object* parent, bool keepWorldPose) {
  if (parent == parent_ || parent == this) return;
  for (Object* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose has to be read before the parent link changes, as it is computed through that
  // link.
  const glm::vec3 pos = transform_.position();
  const glm::quat rot = transform_.rotation();
  const glm::vec3 scale = transform_.lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  }
  if (keepWorldPose) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
    const glm::vec3 ps = parent_ ? parent_->transform_.lossyScale() : glm::vec3(1.0f);
    // World scale 2 under a parent of world scale 4 gives local scale 0.5.
    transform_.setLocalScale(scale / ps);
  } else {
    // The local pose is unchanged, but the world pose now follows another parent, so the versions
    // must still move.
    transform_.touch();
  }
  // Comes last because it may run callbacks, which then see the new parent and the final pose.
  refreshActivity(parent_ ? parent_->activeInHierarchy_ : true);
}

// The back pointers are set and the component is stored before wake(), since awake() may use them.
// On an inactive object wake() does nothing, and refreshActivity() wakes the component later. The
// returned pointer survives further additions, because the vector moves only the owning pointers.
Component* Object::addComponent(const TypeInfo& type) {
  std::unique_ptr<Component> c = type.create();
  Component* raw = c.get();
  raw->object_ = this;
  raw->world_ = world_;
  raw->objectActive_ = activeInHierarchy_;
  raw->type_ = &type;
  components_.push_back(std::move(c));
  world_->componentAdded(*raw);
  wake(*raw);
  return raw;
}

}  // namespace sb
