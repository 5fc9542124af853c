// The trains as content: the train the shop sells and the cut-scene shows is the train the level
// drives (its name, its colours, the shape of its engine and every coach it pulls come from the
// same entry of the trains file),
// and the game's city start table is the one the levels were laid out for.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "gameplay/city_start_positions.h"
#include "gameplay/game_manager.h"
#include "headless_game.h"
#include "menus/cut_scene_manager.h"
#include "menus/train_selection.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"

namespace game {
namespace {

nlohmann::json trainsFile() {
  std::ifstream in(std::string(SB_SOURCE_DIR) + "/assets/levels/src/trains.json");
  return nlohmann::json::parse(in);
}

// One mesh of a model, in the model's own space (millimetres, so that float noise never decides).
using MeshKey = std::tuple<std::string, int, int, int, int, int, int>;

MeshKey keyOf(const sb::MeshRenderer& r, glm::vec3 p) {
  auto mm = [](float v) { return static_cast<int>(std::lround(v * 1000.0f)); };
  return {r.mesh, mm(r.color.x), mm(r.color.y), mm(r.color.z), mm(p.x), mm(p.y), mm(p.z)};
}

// The meshes of `root`'s children (not their subtrees named in `skip`), positions relative to
// `root`.
std::vector<MeshKey> meshesUnder(const sb::Object& root, const std::vector<std::string>& skip) {
  std::vector<MeshKey> out;
  for (const sb::Object* c : root.children()) {
    if (std::find(skip.begin(), skip.end(), c->name()) != skip.end()) continue;
    if (const auto* r = c->getComponent<sb::MeshRenderer>())
      out.push_back(keyOf(*r, c->transform().localPosition()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

const sb::Object* childNamed(const sb::Object& o, const std::string& name) {
  for (const sb::Object* c : o.children())
    if (c->name() == name) return c;
  return nullptr;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

struct ShownTrain {
  std::string nameTag;
  int32_t price = -1;
  std::vector<MeshKey> engine;
  std::vector<std::vector<MeshKey>> coaches;
};

struct DrivenTrain {
  std::string name;
  std::vector<MeshKey> engine;
  std::vector<std::vector<MeshKey>> coaches;
};

// A menu's train model: the engine's own meshes and each coach ("Coach1", "Coach2", ...).
void readModel(const sb::Object& model, ShownTrain& t) {
  std::vector<std::string> coachNames;
  for (const sb::Object* c : model.children())
    if (c->name().rfind("Coach", 0) == 0) coachNames.push_back(c->name());
  t.engine = meshesUnder(model, coachNames);
  for (size_t k = 1; const sb::Object* coach = childNamed(model, "Coach" + std::to_string(k)); ++k)
    t.coaches.push_back(meshesUnder(*coach, {}));
}

std::vector<ShownTrain> shopTrains(sb::World& w) {
  std::vector<ShownTrain> out;
  auto* shop = w.findObjectOfType<TrainSelection>(true);
  if (!shop) return out;
  for (size_t i = 0; i < shop->trains.size(); ++i) {
    ShownTrain t;
    const sb::Object* carousel = shop->trains[i].get();
    const sb::Object* tag = carousel ? childNamed(*carousel, "NameTag") : nullptr;
    if (tag)
      if (auto* text = tag->getComponentInChildren<sb::Text>(true)) t.nameTag = text->text;
    if (const sb::Object* model = carousel ? carousel->child(0) : nullptr) readModel(*model, t);
    if (i < shop->trainsPrice.size()) t.price = shop->trainsPrice[i];
    out.push_back(t);
  }
  return out;
}

// The train each entry of the cut-scene's `trains` shows at the platform (its first child).
std::vector<ShownTrain> cutSceneTrains(sb::World& w) {
  std::vector<ShownTrain> out;
  auto* cut = w.findObjectOfType<CutSceneManager>(true);
  if (!cut) return out;
  for (const auto& entry : cut->trains) {
    ShownTrain t;
    if (const sb::Object* model = entry ? entry->child(0) : nullptr) readModel(*model, t);
    out.push_back(t);
  }
  return out;
}

std::vector<DrivenTrain> levelTrains(sb::World& w) {
  std::vector<DrivenTrain> out;
  auto* gm = w.findObjectOfType<GameManager>(true);
  if (!gm) return out;
  const std::vector<sb::Ref<sb::Object>>* wagons[4] = {&gm->train1Dabba, &gm->train2Dabba,
                                                       &gm->train3Dabba, &gm->train4Dabba};
  for (size_t i = 0; i < gm->trainsEngine.size() && i < 4; ++i) {
    DrivenTrain t;
    const sb::Object* engine = gm->trainsEngine[i].get();
    if (!engine) continue;
    if (engine->parent()) t.name = engine->parent()->name();
    t.engine = meshesUnder(*engine, {"CrashSmoke", "CrashFire", "CameraMount", "Smoke"});
    for (const auto& wagon : *wagons[i])
      if (wagon) t.coaches.push_back(meshesUnder(*wagon, {}));
    out.push_back(t);
  }
  return out;
}

TEST(Trains, TheShopAndTheCutSceneShowTheTrainTheLevelDrives) {
  const nlohmann::json file = trainsFile();
  HeadlessGame game("trains");
  const std::vector<ShownTrain> shown = shopTrains(game.load("TrainSelection"));
  const std::vector<ShownTrain> cut = cutSceneTrains(game.load("CutScene"));
  const std::vector<DrivenTrain> driven = levelTrains(game.load("GamePlay"));
  const auto& entries = file.at("trains");
  ASSERT_EQ(shown.size(), entries.size());
  ASSERT_EQ(cut.size(), entries.size());
  ASSERT_EQ(driven.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string name = entries[i].at("name");
    SCOPED_TRACE("train " + std::to_string(i) + " " + name);
    EXPECT_EQ(shown[i].nameTag, upper(name));
    EXPECT_EQ(driven[i].name, name);
    EXPECT_EQ(shown[i].price, entries[i].at("price").get<int32_t>());
    ASSERT_FALSE(driven[i].engine.empty());
    EXPECT_EQ(shown[i].engine, driven[i].engine);
    EXPECT_EQ(cut[i].engine, driven[i].engine);
    // Every coach the level couples behind, in order, in the shop and at the cut-scene's platform.
    const size_t coaches = entries[i].at("coaches").at("count").get<size_t>();
    ASSERT_EQ(driven[i].coaches.size(), coaches);
    EXPECT_EQ(shown[i].coaches, driven[i].coaches);
    EXPECT_EQ(cut[i].coaches, driven[i].coaches);
    // The body colour of the entry is on the engine the player sees and drives.
    const auto& body = entries[i].at("colours").at("body");
    const auto hasBody = [&](const MeshKey& k) {
      auto mm = [](double v) { return static_cast<int>(std::lround(v * 1000.0)); };
      return std::get<1>(k) == mm(body[0]) && std::get<2>(k) == mm(body[1]) &&
             std::get<3>(k) == mm(body[2]);
    };
    EXPECT_TRUE(std::any_of(driven[i].engine.begin(), driven[i].engine.end(), hasBody));
  }
}

// The cut-scene's cab shot of each train: the camera stands in a cab of that train (walls, roof
// and desk close around it), never inside one of the train's solid parts.
TEST(Trains, TheCabShotSitsInsideEachTrainsCab) {
  HeadlessGame game("cab");
  sb::World& w = game.load("CutScene");
  auto* cut = w.findObjectOfType<CutSceneManager>(true);
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->trains.size(), 4u);
  sb::Object* shot = cut->interiorScene.get();
  ASSERT_NE(shot, nullptr);
  const sb::Camera* camera = nullptr;
  for (const sb::Object* c : shot->children())
    if (!camera) camera = c->getComponent<sb::Camera>();
  ASSERT_NE(camera, nullptr);
  const glm::vec3 eye = camera->transform().position();
  for (size_t t = 0; t < cut->trains.size(); ++t) {
    SCOPED_TRACE("train " + std::to_string(t));
    sb::Object* train = cut->trains[t].get();
    ASSERT_NE(train, nullptr);
    train->setActive(true);
    size_t near = 0;
    std::vector<const sb::MeshRenderer*> meshes;
    std::function<void(const sb::Object&)> gather = [&](const sb::Object& o) {
      if (const auto* r = o.getComponent<sb::MeshRenderer>()) meshes.push_back(r);
      for (const sb::Object* c : o.children()) gather(*c);
    };
    gather(*train);
    for (const sb::MeshRenderer* m : meshes) {
      // The eye in the part's own space, where its shape fills the unit cube at most.
      const glm::vec3 p =
          glm::vec3(glm::inverse(m->transform().localToWorld()) * glm::vec4(eye, 1));
      EXPECT_FALSE(std::abs(p.x) < 0.5f && std::abs(p.y) < 0.5f && std::abs(p.z) < 0.5f)
          << "the camera is inside " << m->object().name();
      if (glm::distance(m->transform().position(), eye) < 2.5f) ++near;
    }
    EXPECT_GE(near, 6u) << "no cab around the camera";
    train->setActive(false);
  }
}

TEST(Trains, CityStartTableIsTheOneTheLevelsWereLaidOutFor) {
  const nlohmann::json file = trainsFile();
  const auto& entries = file.at("trains");
  ASSERT_EQ(entries.size(), 4u);
  for (int train = 0; train < 4; ++train) {
    const auto& table = file.at("cityStarts").at(entries[train].at("cityStart").get<std::string>());
    ASSERT_EQ(table.size(), 10u);
    for (int level = 1; level <= 10; ++level) {
      SCOPED_TRACE("level " + std::to_string(level) + " train " + std::to_string(train));
      const auto starts = cityStartPositions(level, train);
      ASSERT_TRUE(starts);
      EXPECT_EQ(starts->engine, table[level - 1][0].get<double>());
      EXPECT_EQ(starts->frontWagon, table[level - 1][1].get<double>());
    }
  }
}

}  // namespace
}  // namespace game
