/*
 * Decides whether physics moves an object by reading two flags of its rigid body through the type
 * registry. The scan keeps pointers to the body and its fields, while the flag values are read
 * afresh on each call.
 */
#include "platform/path/pose_guard.h"

#include <variant>

#include "platform/core/object.h"
#include "platform/core/type_registry.h"

namespace sb {

namespace {

bool readBool(const FieldInfo* field, const Component& c, bool fallback) {
  if (!field) return fallback;
  const Value v = field->get(c);
  const bool* b = std::get_if<bool>(&v);
  // A missing field or a value that is not a bool gives the fallback.
  return b ? *b : fallback;
}

}  // namespace

void PoseGuard::scan(const Object& object) {
  scannedObject_ = &object;
  scannedCount_ = object.components().size();
  body_ = nullptr;
  isKinematic_ = useGravity_ = nullptr;
  for (const auto& c : object.components()) {
    if (c->type().name != "Rigidbody") continue;
    body_ = c.get();
    isKinematic_ = c->type().field("isKinematic");
    useGravity_ = c->type().field("useGravity");
    return;
  }
}

bool PoseGuard::physicsOwns(const Object& object) {
  // A body added at run time changes the component count, which triggers a new scan.
  if (&object != scannedObject_ || object.components().size() != scannedCount_) scan(object);
  if (!body_) return false;
  // Defaults of a freshly added body: dynamic, gravity on.
  return !readBool(isKinematic_, *body_, false) && readBool(useGravity_, *body_, true);
}

}  // namespace sb
