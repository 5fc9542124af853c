#include "gameplay/played_level.h"

#include "gameplay/game_manager.h"
#include "platform/core/world.h"
#include "platform/scene/json_tree.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/store.h"
#include "state/build_list.h"
#include "state/stored_keys.h"

namespace game {

namespace {

using sb::JsonValue;

// The first object of the tree under `objects` (children included) for which `match` holds.
template <class Match>
JsonValue findObject(JsonValue objects, const Match& match) {
  if (!objects.isArray()) return {};
  for (JsonValue o : objects) {
    if (!o.isObject()) continue;
    if (match(o)) return o;
    if (JsonValue found = findObject(o.find("children"), match); found.valid()) return found;
  }
  return {};
}

// (An absent value reads as null: every test below fails on it.)
bool isString(JsonValue v, std::string_view text) {
  return v.isString() && v.asString() == text;
}

JsonValue gameManagerOf(JsonValue object) {
  for (JsonValue c : object.find("components"))
    if (c.isObject() && isString(c.find("type"), GameManager::kTypeName)) return c;
  return {};
}

// The prefab file of `level`'s object in the scene document `scene`; empty when it has none.
std::string levelFile(JsonValue scene, const PlayedLevel& level) {
  const JsonValue objects = scene.find("objects");
  const JsonValue holder =
      findObject(objects, [](JsonValue o) { return gameManagerOf(o).valid(); });
  if (!holder.valid()) return {};
  const JsonValue list = gameManagerOf(holder).find(level.list());
  if (!list.isArray()) return {};
  JsonValue entry;  // stays null for a number out of the list's range
  int32_t n = 0;
  for (JsonValue e : list)
    if (++n == level.number) entry = e;
  const JsonValue id = entry.find("ref");
  if (!id.isString()) return {};
  const JsonValue instance =
      findObject(objects, [&](JsonValue o) { return isString(o.find("id"), id.asString()); });
  const JsonValue prefab = instance.find("prefab");
  if (!prefab.isString()) return {};
  return std::string(prefab.asString());
}

}  // namespace

const char* PlayedLevel::key() const {
  return city ? stored::kCityLevel : stored::kForestLevel;
}

const char* PlayedLevel::list() const {
  return city ? kCityLevelsField : kForestLevelsField;
}

std::vector<PlayedLevel> playedLevels(const sb::Store& store) {
  std::vector<PlayedLevel> played;
  if (store.getInt(stored::kCityMode) == 1)
    played.push_back({true, store.getInt(stored::kCityLevel)});
  if (store.getInt(stored::kForestMode) == 1)
    played.push_back({false, store.getInt(stored::kForestLevel)});
  return played;
}

std::vector<std::string> sceneNeeds(sb::World& world, const std::string& scene) {
  if (scene != scene::kNames[scene::kGamePlay]) return {};
  const std::vector<PlayedLevel> played = playedLevels(world.store());
  if (played.empty()) return {};
  std::string text;
  sb::JsonTree doc;
  if (!sb::readTextFile(world.assetsDir() + "/scenes/" + scene + ".json", text) || !doc.parse(text))
    return {};
  std::vector<std::string> files;
  for (const PlayedLevel& level : played) {
    std::string file = levelFile(doc.root(), level);
    if (file.empty()) return {};  // not said: the page waits for every level
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace game
