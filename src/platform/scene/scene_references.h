#pragma once
// ReferenceResolver: once a whole scene file (with its prefabs) is read, binds every object and
// component reference and every binding target to the object it names, or reports
// "no object with id" / "object has no COMPONENT" at the place that named it. Ids are looked up
// from the reference's scope outwards (a prefab instance sees the ids of the file that placed
// it); "inst.inner" steps into the scope of the prefab instance with id "inst".
// Internal to the loader (see scene_desc.h).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_desc.h"
#include "platform/scene/scene_faults.h"

namespace sb::scene {

class ReferenceResolver {
 public:
  ReferenceResolver(SceneDesc& desc, const std::vector<Scope>& scopes, SceneFaults& faults)
      : desc_(desc), scopes_(scopes), faults_(faults) {}

  // Resolves every field value of every object of the description.
  void resolveAll();

 private:
  // The object index `ref` names from `scope`; -1 when none.
  int lookup(std::string_view ref, int scope) const;
  // What `name` maps to in the scope's `names` (ids or instances) or the nearest enclosing one.
  int findIn(const std::map<std::string, int, std::less<>> Scope::*names, std::string_view name,
             int scope) const;
  bool hasComponent(int object, const TypeInfo* type) const;
  void resolveTarget(const std::string& ref, int scope, const TypeInfo* component,
                     const std::string& where, int& out);
  void resolveValue(ValueDesc& v);

  SceneDesc& desc_;
  const std::vector<Scope>& scopes_;
  SceneFaults& faults_;
};

}  // namespace sb::scene
