#pragma once
// ReferenceResolver: once a whole scene file (with its prefabs) is read, binds every object and
// component reference and every binding target to the object it names, or reports
// "no object with id" / "object has no COMPONENT" at the place that named it. Ids are looked up
// from the reference's scope outwards (a prefab instance sees the ids of the file that placed
// it); "inst.inner" steps into the scope of the prefab instance with id "inst". A reference
// that reaches into a deferred part (an object inside it, or a component of its root) has that
// part read first, and its objects resolved in turn. Internal to the loader (see scene_desc.h).

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_desc.h"
#include "platform/scene/scene_faults.h"

namespace sb::scene {

class ReferenceResolver {
 public:
  // `readPart` reads the deferred part of an object index (appending to `desc` and `scopes`).
  using ReadPart = std::function<void(int object)>;
  ReferenceResolver(SceneDesc& desc, const std::vector<Scope>& scopes, SceneFaults& faults,
                    ReadPart readPart)
      : desc_(desc), scopes_(scopes), faults_(faults), readPart_(std::move(readPart)) {}

  // Resolves every field value of the objects from `from` on, and of `root` (a deferred part
  // just read, whose other objects those are) unless it is -1.
  void resolve(int root, size_t from);

 private:
  // The object index `ref` names from `scope` (reading a deferred part it reaches into); -1 when
  // none.
  int lookup(std::string_view ref, int scope);
  // What `name` maps to in the scope's `names` (ids or instances) or the nearest enclosing one.
  int findIn(const std::map<std::string, int, std::less<>> Scope::*names, std::string_view name,
             int scope) const;
  bool hasComponent(int object, const TypeInfo* type) const;
  void resolveTarget(const std::string& ref, int scope, const TypeInfo* component,
                     const std::string& where, int& out);
  void resolveValue(ValueDesc& v);
  void resolveObject(int index);
  // Reads the deferred part at `object`, if it is one, and queues its root.
  void readPart(int object);

  SceneDesc& desc_;
  const std::vector<Scope>& scopes_;
  SceneFaults& faults_;
  ReadPart readPart_;
  std::vector<int> partRoots_;  // roots of parts read, still to resolve
  size_t next_ = 0;             // the walk's next object
};

}  // namespace sb::scene
