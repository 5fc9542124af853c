#pragma once
// SceneLoader: reads scene files (assets/scenes/NAME.json) with their prefabs, checks everything
// against the component registry, and instantiates the result.
//
// A file is checked whole before anything is created: every fault is collected as
// "FILE: PATH: message" (for example
//   GamePlay.json: objects[3].components[1].trainSlider: no object with id "slidr")
// and a file with any fault instantiates nothing.
//
// Deferred parts: a prefab instance that its file places inactive ("active": false) is not read
// with the scene. Its object alone is made, with the name, tag and placement the instance gives;
// the prefab is read, checked and built (its root's components, its children, the instance's
// overrides) when that object first becomes active in the hierarchy, in the same call, before
// anything of it wakes, and what it builds takes its place in scene order. The driving scene
// places its twenty levels so and plays one. References from the rest of the scene to such an
// object work at once; a reference that reaches inside one ("inst.inner", or a component of its
// root) has it read with the scene instead. Its own references resolve when it is built, in the
// scope it was placed in. Its faults are reported when it is built (logged, each line as below,
// the object stays as it stood, and World::reportBrokenPart hands them to the world's
// load-failure handler at the end of the frame), so a check of the content reads every part with
// its scene (setDeferInactive(false)).
//
// Format (JSON):
//   scene file   {"objects": [OBJECT, ...]}
//   prefab file  OBJECT
//   OBJECT       {"name", "id" (unique in its file), "tag", "active", "transform":
//                 {"position": [x,y,z], "rotation": [x,y,z] degrees, "scale": [x,y,z] or s},
//                 "components": [{"type": "Name", "enabled": bool, FIELD: VALUE, ...}],
//                 "children": [OBJECT, ...]}
//                or {"prefab": "prefabs/x.json", "id", "name", "tag", "active", "transform",
//                    "overrides": {"components": [...], "objects": {"innerId": OVERRIDE}}}
//   references   {"ref": "id"} (an object), {"ref": "id", "component": "Type"} (a component; the
//                type may be left out when the field names it); "inst.inner" reaches the object
//                with id "inner" inside the prefab instance with id "inst"; inside a prefab, ids
//                of the file that placed it are visible too.
//   bindings     {"target": {"ref": ..., "component": "Type"}, "call": "Op", "arg": VALUE} or
//                {"target": {"ref": ...}, "activate": true|false}
//   clips        "clipName" (from the sound bank)
//
// Limits (SceneLimits, below, where each is given), far above what the game's own scenes use, so
// that no file can take the machine's memory, stack or time: the nesting depth (prefab roots
// counted at their instance's depth), the objects of a scene counting every prefab instance's,
// the bytes of one file and of all files a scene reads (a prefab counted at each instance), the
// fault lines of a report (then "FILE: and N more faults") and the length of a quoted name or
// value. Every control character of a name or value is escaped in messages (\n, \x1b), so that
// no file can print a line of its own. A scene past the object or byte limit reports that fault
// alone.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_source.h"

namespace sb {

class World;
class Object;
namespace scene {
struct ObjectDesc;
}

// The measures a scene file may not pass (see the top of this file), each far above what the
// game's own scenes need.
struct SceneLimits {
  static constexpr int kDepth = 32;                        // objects nested
  static constexpr size_t kObjects = 100'000;              // per scene, prefab instances' too
  static constexpr size_t kFileBytes = size_t(8) << 20;    // one file
  static constexpr size_t kSceneBytes = size_t(32) << 20;  // every file a scene reads
  static constexpr size_t kFaults = 100;                   // lines of a report
  static constexpr size_t kQuoted = 100;                   // bytes of a quoted name or value
};
// A checked scene, ready to instantiate (defined in scene_loader.cpp).
struct SceneDesc;
struct SceneDescDeleter {
  void operator()(SceneDesc* d) const;
};
using SceneDescPtr = std::unique_ptr<SceneDesc, SceneDescDeleter>;

class SceneLoader {
 public:
  explicit SceneLoader(World& world);
  ~SceneLoader();

  // Reads and checks assets/scenes/NAME.json; null on any fault (see errors()).
  SceneDescPtr parseScene(const std::string& name);
  // Checks scene JSON given as text; `label` stands for the file name in messages.
  SceneDescPtr parseText(const std::string& text, const std::string& label);
  // Creates the objects of a checked scene through the public building API; returns its roots in
  // file order. Run inside World::build, so that nothing wakes before the whole scene is there.
  // The description's values are moved into the objects: instantiate it once. A scene with
  // deferred parts moves into their objects, which keep it until the last is built or gone.
  std::vector<Object*> instantiate(SceneDesc& desc);

  // Prefab instances placed inactive are deferred (the default): see the top of this file.
  // False reads and checks every part with its scene, as a check of the content does.
  void setDeferInactive(bool defer) { deferInactive_ = defer; }

  const std::vector<std::string>& errors() const { return errors_; }

  // Reads, checks and makes the deferred part whose object is description `index` of `scene`
  // (and any other part its references reach into); the faults are logged. The part's objects
  // are not woken.
  void buildPart(const std::shared_ptr<SceneDesc>& scene, int index);

 private:
  // Creates the objects of the trees at `roots` (whose objects exist already when
  // `rootsExist`), then sets their fields.
  void make(SceneDesc& desc, const std::shared_ptr<SceneDesc>& kept, const std::vector<int>& roots,
            bool rootsExist);
  // Name, tag and placement from the description, but for those in `keep`.
  static void setHeader(Object& o, const scene::ObjectDesc& d, uint8_t keep);

  World& world_;
  std::vector<std::string> errors_;
  bool deferInactive_ = true;
};

// This reader as a world's scene source (World's constructor): scenes from assets/scenes/NAME.json
// under the world's assets folder, or from JSON text (World::loadSceneText).
std::unique_ptr<SceneSource> sceneFiles();

// Reads a whole file; false when it cannot be read.
bool readTextFile(const std::string& path, std::string& out);

}  // namespace sb
