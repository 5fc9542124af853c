#pragma once
// SceneParser: reads a scene file (or one prefab file) into its description: the objects with
// their headers (name, id, tag, active, transform) and components, prefab instances with their
// overrides, each in its own scope of ids, and every fault as "FILE: PATH: message". Field values
// go through ValueParser, prefab files may come from PrefabReadAhead, and references are bound by
// ReferenceResolver once the whole file is read. Internal to the loader (see scene_desc.h).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/json_tree.h"
#include "platform/core/prefab_read_ahead.h"
#include "platform/core/scene_desc.h"
#include "platform/core/scene_faults.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_values.h"

namespace sb {

class World;

namespace scene {

class SceneParser {
 public:
  // Faults go to `errors`; prefabs are read from `world`'s assets folder.
  SceneParser(World& world, std::vector<std::string>& errors);
  ~SceneParser();

  // Checks a scene's JSON text; null when it has any fault. `file` names it in messages.
  SceneDescPtr parseSceneText(const std::string& text, const std::string& file);
  // Reads and parses one prefab file on its own, as an instance of it in a scene would be
  // (any thread: the registry and the sound bank are only read while a scene loads).
  static void parsePrefabFile(World& world, const std::string& prefab, PrefabParse& out);

 private:
  bool parseJson(const std::string& text, const std::string& file, JsonTree& out);
  // One object (plain or a prefab instance) into the description; returns its index or -1.
  int parseObject(JsonValue j, const std::string& file, const Where& path, int scope, int parent);
  template <size_t N>
  void checkKeys(JsonValue j, const char* (&keys)[N], const std::string& file, const Where& path);
  int newObject(int parent);
  void readHeader(JsonValue j, const std::string& file, const Where& path, int scope, int index);
  void readHeaderKey(JsonValue v, const std::string& file, const Where& path, int scope, int index);
  void readTransform(JsonValue t, const std::string& file, const Where& path, ObjectDesc& o);
  const TypeInfo* componentType(JsonValue cj, const std::string& file, const Where& at);
  void parseComponents(JsonValue list, const std::string& file, const Where& path, int scope,
                       int index);
  void applyComponentFields(JsonValue cj, const std::string& file, const Where& cpath, int scope,
                            ComponentDesc& c);

  int parsePrefabInstance(JsonValue j, const std::string& file, const Where& path, int scope,
                          int parent);
  int placePrefab(const std::string& prefab, const std::string& file, const Where& at, int scope,
                  int parent);
  // Parses a prefab the scene's read-ahead did not (a menu's few, a prefab inside a prefab).
  int parsePrefabHere(const std::string& prefab, const std::string& file, const Where& at,
                      int scope, int parent);
  int appendPrefab(PrefabParse& r, int scope, int parent, int inner);
  static void shiftScopes(ValueDesc& v, int by);
  void applyOverrides(JsonValue o, const std::string& file, const Where& path, int scope, int inner,
                      int index);
  void overrideComponents(JsonValue list, const std::string& file, const Where& path, int scope,
                          int index);

  World& world_;
  SceneFaults faults_;
  ValueParser values_;
  SceneDesc* desc_ = nullptr;
  std::vector<Scope> scopes_;
  std::vector<std::string> openPrefabs_;        // the chain of prefab files being parsed
  std::unique_ptr<PrefabReadAhead> readAhead_;  // the scene's; none for a prefab parsed apart
};

}  // namespace scene

}  // namespace sb
