#include "gameplay/played_level.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "gameplay/game_manager.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "state/build_list.h"
#include "state/stored_keys.h"

namespace game {

namespace {

using nlohmann::json;

// The first object of the tree under `objects` (children included) for which `match` holds.
template <class Match>
const json* findObject(const json& objects, const Match& match) {
  if (!objects.is_array()) return nullptr;
  for (const json& o : objects) {
    if (!o.is_object()) continue;
    if (match(o)) return &o;
    if (const auto children = o.find("children"); children != o.end())
      if (const json* found = findObject(*children, match)) return found;
  }
  return nullptr;
}

const json* gameManagerOf(const json& object) {
  const auto components = object.find("components");
  if (components == object.end() || !components->is_array()) return nullptr;
  for (const json& c : *components)
    if (c.is_object() && c.value("type", "") == GameManager::kTypeName) return &c;
  return nullptr;
}

// The prefab file of `level`'s object in the scene document `scene`; empty when it has none.
std::string levelFile(const json& scene, const PlayedLevel& level) {
  const auto found = scene.find("objects");
  if (found == scene.end()) return {};
  const json& objects = *found;
  const json* holder = findObject(objects, [](const json& o) { return gameManagerOf(o); });
  if (!holder) return {};
  const json& manager = *gameManagerOf(*holder);
  const auto list = manager.find(level.list());
  if (list == manager.end() || !list->is_array() || level.number < 1 ||
      static_cast<size_t>(level.number) > list->size())
    return {};
  const json& ref = (*list)[static_cast<size_t>(level.number - 1)];
  if (!ref.is_object() || !ref.contains("ref") || !ref["ref"].is_string()) return {};
  const std::string id = ref["ref"];
  const json* instance =
      findObject(objects, [&](const json& o) { return o.value("id", "") == id; });
  if (!instance || !instance->contains("prefab") || !(*instance)["prefab"].is_string()) return {};
  return (*instance)["prefab"];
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
  std::ifstream in(world.assetsDir() + "/scenes/" + scene + ".json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) return {};
  std::vector<std::string> files;
  for (const PlayedLevel& level : played) {
    std::string file = levelFile(doc, level);
    if (file.empty()) return {};  // not said: the page waits for every level
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace game
