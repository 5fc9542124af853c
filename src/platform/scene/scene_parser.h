#pragma once
// SceneParser: reads a scene file (or one prefab file) into its description: the objects with
// their headers (name, id, tag, active, transform) and components, prefab instances with their
// overrides, each in its own scope of ids, and every fault as "FILE: PATH: message". Field values
// go through ValueParser, prefab files may come from PrefabReadAhead, and references are bound by
// ReferenceResolver once the whole file is read. Internal to the loader (see scene_desc.h).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/json_tree.h"
#include "platform/scene/prefab_read_ahead.h"
#include "platform/scene/load_tally.h"
#include "platform/scene/scene_desc.h"
#include "platform/scene/scene_faults.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_values.h"

namespace sb {

class World;

namespace scene {

class SceneParser {
 public:
  // Faults go to `errors`; prefabs are read from `world`'s assets folder; every object and file
  // of the load is counted in `tally`, shared with the read-ahead workers.
  SceneParser(World& world, std::vector<std::string>& errors, LoadTally& tally);
  ~SceneParser();

  // Prefab instances placed inactive are left unread, each standing as its object alone, until
  // parseDeferredPart reads it (the default); false reads and checks every one with the scene.
  void setDeferInactive(bool defer) { defer_ = defer; }

  // Checks a scene's JSON text; null when it has any fault. `file` names it in messages. A
  // scene with deferred parts keeps its scopes for them.
  SceneDescPtr parseSceneText(const std::string& text, const std::string& file);
  // Reads and checks the deferred part whose object is `index` in the loaded `scene`, as its
  // instance would have been read with the scene: its objects are appended, its root takes
  // `index`. A reference into another deferred part reads that one too. `parts` gets the index
  // of each part read; false when there is any fault.
  bool parseDeferredPart(SceneDesc& scene, int index, std::vector<int>& parts);
  // Reads and parses one prefab file on its own, as an instance of it in a scene would be
  // (any thread: the registry and the sound bank are only read while a scene loads).
  // `depth` is the nesting depth the prefab's root gets in the scene.
  static void parsePrefabFile(World& world, LoadTally& tally, const std::string& prefab,
                              int depth, bool deferInactive, PrefabParse& out);

 private:
  // Ends the parse: resolves references (of every object, or of the deferred part `part` just
  // read, whose other objects start at `from`) and closes the report; false when there is any
  // fault.
  bool finish(const std::string& file, int part = -1, size_t from = 0);
  // An inactive prefab instance, placed as its object alone (see DeferredPart).
  int deferPrefab(JsonValue j, const std::string& prefab, const std::string& file,
                  const Where& path, int scope, int parent, int depth);
  // Reads the deferred part at `index` now; false when it is not one.
  bool parseDeferred(int index);
  // Reads a prefab file within the limits; empty, or why it was not read.
  static std::string readPrefab(World& world, LoadTally& tally, const std::string& prefab,
                                std::string& text);
  // The tree of `text`; false with the fault (its line and column) in `faults`.
  static bool parseJson(const std::string& text, const std::string& file, JsonTree& out,
                        SceneFaults& faults);
  // One object (plain or a prefab instance) at nesting `depth` (a scene's roots are at 1) into
  // the description; returns its index or -1.
  int parseObject(JsonValue j, const std::string& file, const Where& path, int scope, int parent,
                  int depth);
  template <size_t N>
  void checkKeys(JsonValue j, const char* (&keys)[N], const std::string& file, const Where& path) {
    for (JsonValue member : j) {
      bool known = false;
      for (const char* k : keys) known = known || member.key() == k;
      if (!known) faults_.add(file, path.member(member.key()), "unknown key");
    }
  }
  int newObject(int parent);
  // `withId` false leaves the id out (a deferred part's instance, whose id is already known).
  void readHeader(JsonValue j, const std::string& file, const Where& path, int scope, int index,
                  bool withId = true);
  void readHeaderKey(JsonValue v, const std::string& file, const Where& path, int scope, int index);
  void readTransform(JsonValue t, const std::string& file, const Where& path, ObjectDesc& o);
  const TypeInfo* componentType(JsonValue cj, const std::string& file, const Where& at);
  void parseComponents(JsonValue list, const std::string& file, const Where& path, int scope,
                       int index);
  void applyComponentFields(JsonValue cj, const std::string& file, const Where& cpath, int scope,
                            ComponentDesc& c);

  int parsePrefabInstance(JsonValue j, const std::string& file, const Where& path, int scope,
                          int parent, int depth);
  int placePrefab(const std::string& prefab, const std::string& file, const Where& at, int scope,
                  int parent, int depth);
  // Parses a prefab the scene's read-ahead did not (a menu's few, a prefab inside a prefab), in
  // the new scope `inner` (-1: a new one at the end).
  int parsePrefabHere(const std::string& prefab, const std::string& file, const Where& at,
                      int scope, int parent, int depth, int inner = -1);
  // A prefab file as this parse read it. Files under kKeepFilesBelow are kept for their next
  // instance (a coach placed along a train, a prop placed a hundred times) rather than read and
  // parsed again; a level is read once.
  struct PrefabFile {
    size_t bytes = 0;
    std::string unreadable;           // why it was not read, or empty
    std::vector<std::string> faults;  // its bad JSON, reported at each instance
    JsonTree tree;
  };
  static constexpr size_t kKeepFilesBelow = 64 << 10;
  std::shared_ptr<const PrefabFile> prefabFile(const std::string& prefab);
  int appendPrefab(PrefabParse& r, int scope, int parent, int inner);
  static void shiftScopes(ValueDesc& v, int by);
  void applyOverrides(JsonValue o, const std::string& file, const Where& path, int scope, int inner,
                      int index);
  void overrideComponents(JsonValue list, const std::string& file, const Where& path, int scope,
                          int index);

  World& world_;
  LoadTally& tally_;
  bool defer_ = true;
  int reuse_ = -1;  // the index the next object takes instead of a new one (a deferred root)
  std::vector<int>* partsRead_ = nullptr;  // deferred parts read during this parse
  std::shared_ptr<const JsonTree> tree_;   // the tree of the file being parsed
  SceneFaults faults_;
  ValueParser values_;
  SceneDesc* desc_ = nullptr;
  std::vector<Scope> scopes_;
  std::vector<std::string> openPrefabs_;  // the chain of prefab files being parsed
  std::map<std::string, std::shared_ptr<const PrefabFile>, std::less<>> files_;
  std::unique_ptr<PrefabReadAhead> readAhead_;  // the scene's; none for a prefab parsed apart
};

}  // namespace scene

}  // namespace sb
