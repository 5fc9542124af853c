// The trains as content: the train the shop sells is the train the level drives (its name, its
// colours and the shape of its engine and coaches come from the same entry of the trains file),
// and the game's city start table is the one the levels were laid out for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "gameplay/city_start_positions.h"
#include "gameplay/game_manager.h"
#include "headless_game.h"
#include "menus/train_selection.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"

namespace game {
namespace {

// A missing or malformed file makes parse throw, which fails the test at once.
nlohmann::json trainsFile() {
  std::ifstream in(std::string(SB_SOURCE_DIR) + "/assets/levels/src/trains.json");
  return nlohmann::json::parse(in);
}

// One mesh of a model, in the model's own space (millimetres, so that float noise never decides).
using MeshKey = std::tuple<std::string, int, int, int, int, int, int>;

// Rounding makes values that differ by float noise equal: 0.3 and 0.2999999 both become 300.
// Colour parts are scaled in the same way. Rotation and scale are not in the key, so a difference
// in those goes unnoticed.
MeshKey keyOf(const sb::MeshRenderer& r, glm::vec3 p) {
  auto mm = [](float v) { return static_cast<int>(std::lround(v * 1000.0f)); };
  return {r.mesh, mm(r.color.x), mm(r.color.y), mm(r.color.z), mm(p.x), mm(p.y), mm(p.z)};
}

// The meshes of `root`'s children (not their subtrees named in `skip`), positions relative to
// `root`.
std::vector<MeshKey> meshesUnder(const sb::Object& root, const std::vector<std::string>& skip) {
  std::vector<MeshKey> out;
  // Only direct children are looked at, so a mesh deeper down does not count.
  for (const sb::Object* c : root.children()) {
    if (std::find(skip.begin(), skip.end(), c->name()) != skip.end()) continue;
    if (const auto* r = c->getComponent<sb::MeshRenderer>())
      out.push_back(keyOf(*r, c->transform().localPosition()));
  }
  // Sorted, so that two models match whatever the order of their children. Equal meshes stay in
  // the list, so their number has to match too.
  std::sort(out.begin(), out.end());
  return out;
}

const sb::Object* childNamed(const sb::Object& o, const std::string& name) {
  for (const sb::Object* c : o.children())
    if (c->name() == name) return c;
  return nullptr;
}

std::string upper(std::string s) {
  // The parameter is unsigned char because toupper is undefined for negative values other than
  // EOF, which a plain char may hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

struct ShownTrain {
  std::string nameTag;
  // Stays -1 when the shop has fewer prices than trains, and then differs from any real price.
  int32_t price = -1;
  std::vector<MeshKey> engine, coach;
};

struct DrivenTrain {
  std::string name;
  std::vector<MeshKey> engine, coach;
};

// Reads the shop's trains in the order of its list. Without a shop the result is empty and the
// caller's size check fails.
std::vector<ShownTrain> shopTrains(sb::World& w) {
  std::vector<ShownTrain> out;
  auto* shop = w.findObjectOfType<TrainSelection>(true);
  if (!shop) return out;
  // An entry is added even when its carousel is missing, so index i still means train i in the
  // comparison.
  for (size_t i = 0; i < shop->trains.size(); ++i) {
    ShownTrain t;
    const sb::Object* carousel = shop->trains[i].get();
    const sb::Object* tag = carousel ? childNamed(*carousel, "NameTag") : nullptr;
    if (tag)
      if (auto* text = tag->getComponentInChildren<sb::Text>(true)) t.nameTag = text->text;
    const sb::Object* model = carousel ? carousel->child(0) : nullptr;
    if (model) {
      // The shop's model has its coach inside it, while the level keeps coaches in lists of their
      // own. The coach is therefore left out here and read separately, with positions relative to
      // itself.
      t.engine = meshesUnder(*model, {"Coach"});
      if (const sb::Object* coach = childNamed(*model, "Coach")) t.coach = meshesUnder(*coach, {});
    }
    if (i < shop->trainsPrice.size()) t.price = shop->trainsPrice[i];
    out.push_back(t);
  }
  return out;
}

std::vector<DrivenTrain> levelTrains(sb::World& w) {
  std::vector<DrivenTrain> out;
  auto* gm = w.findObjectOfType<GameManager>(true);
  if (!gm) return out;
  // The wagons are in four separate fields, so this table pairs engine i with its own list. It is
  // also why the loop stops at four.
  const std::vector<sb::Ref<sb::Object>>* wagons[4] = {&gm->train1Dabba, &gm->train2Dabba,
                                                       &gm->train3Dabba, &gm->train4Dabba};
  for (size_t i = 0; i < gm->trainsEngine.size() && i < 4; ++i) {
    DrivenTrain t;
    const sb::Object* engine = gm->trainsEngine[i].get();
    // A missing engine is skipped and shortens the result, which the caller's size check then
    // catches.
    if (!engine) continue;
    if (engine->parent()) t.name = engine->parent()->name();
    // These children belong to driving and are not part of the train's shape, so they must not
    // enter the comparison with the shop.
    t.engine = meshesUnder(*engine, {"CrashSmoke", "CrashFire", "CameraMount"});
    // The first wagon stands for the train's coaches; the others are not compared.
    if (!wagons[i]->empty() && (*wagons[i])[0]) t.coach = meshesUnder(*(*wagons[i])[0], {});
    out.push_back(t);
  }
  return out;
}

TEST(Trains, TheShopSellsTheTrainTheLevelDrives) {
  const nlohmann::json file = trainsFile();
  HeadlessGame game("trains");
  // The results hold copies of names, numbers and keys and no pointers into the scene, so they
  // stay valid when the next line loads another one.
  const std::vector<ShownTrain> shown = shopTrains(game.load("TrainSelection"));
  const std::vector<DrivenTrain> driven = levelTrains(game.load("GamePlay"));
  const auto& entries = file.at("trains");
  ASSERT_EQ(shown.size(), entries.size());
  ASSERT_EQ(driven.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string name = entries[i].at("name");
    SCOPED_TRACE("train " + std::to_string(i) + " " + name);
    // The shop writes the name in capitals, while the level's object keeps the spelling of the
    // file.
    EXPECT_EQ(shown[i].nameTag, upper(name));
    EXPECT_EQ(driven[i].name, name);
    EXPECT_EQ(shown[i].price, entries[i].at("price").get<int32_t>());
    // Two empty lists would be equal, so each side has to have meshes before the comparison means
    // anything.
    ASSERT_FALSE(shown[i].engine.empty());
    EXPECT_EQ(shown[i].engine, driven[i].engine);
    ASSERT_FALSE(shown[i].coach.empty());
    EXPECT_EQ(shown[i].coach, driven[i].coach);
    // The body colour of the entry is on the engine the player sees and drives.
    const auto& body = entries[i].at("colours").at("body");
    // Elements 1 to 3 of a key are its colour. The file's numbers are rounded in the same way as
    // in keyOf, so a double from JSON can equal a float from the renderer.
    const auto hasBody = [&](const MeshKey& k) {
      auto mm = [](double v) { return static_cast<int>(std::lround(v * 1000.0)); };
      return std::get<1>(k) == mm(body[0]) && std::get<2>(k) == mm(body[1]) &&
             std::get<3>(k) == mm(body[2]);
    };
    EXPECT_TRUE(std::any_of(driven[i].engine.begin(), driven[i].engine.end(), hasBody));
  }
}

TEST(Trains, CityStartTableIsTheOneTheLevelsWereLaidOutFor) {
  const nlohmann::json file = trainsFile();
  const auto& entries = file.at("trains");
  ASSERT_EQ(entries.size(), 4u);
  for (int train = 0; train < 4; ++train) {
    // Each train names its table of starts, so trains may share one.
    const auto& table = file.at("cityStarts").at(entries[train].at("cityStart").get<std::string>());
    ASSERT_EQ(table.size(), 10u);
    for (int level = 1; level <= 10; ++level) {
      SCOPED_TRACE("level " + std::to_string(level) + " train " + std::to_string(train));
      const auto starts = cityStartPositions(level, train);
      ASSERT_TRUE(starts);
      // Levels count from 1 and rows from 0, so level 1 reads row 0 and level 10 row 9. Column 0
      // is the engine and column 1 the front wagon. The comparison is exact, with no tolerance.
      EXPECT_EQ(starts->engine, table[level - 1][0].get<double>());
      EXPECT_EQ(starts->frontWagon, table[level - 1][1].get<double>());
    }
  }
}

}  // namespace
}  // namespace game
