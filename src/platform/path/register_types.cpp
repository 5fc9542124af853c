#include "platform/path/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/path/coupling.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/path/path_positioner.h"

namespace sb {

void registerPathTypes(Registry& registry) {
  TypeInfo& path = registry.add<Path>();
  // The control points are a plain array field; a registry write must also tell the path that
  // its arc-length table is out of date.
  for (FieldInfo& f : path.fields) {
    if (f.name != "points") continue;
    f.set = [write = std::move(f.set)](Component& c, const Value& v) {
      write(c, v);
      static_cast<Path&>(c).markDirty();
    };
  }
  registry.add<PathFollower>();
  registry.add<PathPositioner>();
  registry.add<Coupling>();
}

}  // namespace sb
