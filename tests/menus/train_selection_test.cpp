// The train shop with a price list authored too short: browsing onto a train without a price
// shows no price and logs the fault, and buying it is refused without touching the balance.

#include <gtest/gtest.h>

#include <string>

#include "game.h"
#include "menus/train_selection.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "platform/ui/register_types.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "test_support.h"

namespace {

const char* kShop = R"({"objects": [
  {"name": "T0", "id": "t0"}, {"name": "T1", "id": "t1", "active": false},
  {"name": "T2", "id": "t2", "active": false}, {"name": "T3", "id": "t3", "active": false},
  {"name": "Price", "id": "price", "components": [{"type": "Text"}]},
  {"name": "Money", "id": "money", "components": [{"type": "Text"}]},
  {"name": "Cash", "id": "cash", "active": false},
  {"name": "Next", "id": "next"}, {"name": "Buy", "id": "buy", "active": false},
  {"name": "Shop", "components": [{"type": "TrainSelection",
    "trains": [{"ref": "t0"}, {"ref": "t1"}, {"ref": "t2"}, {"ref": "t3"}],
    "trainsPrice": [0, 300],
    "Price": {"ref": "price"}, "totalEarning": {"ref": "money"},
    "insufficientCashDialog": {"ref": "cash"},
    "nextButton": {"ref": "next"}, "buyButton": {"ref": "buy"}}]}]})";

TEST(TrainShop, MissingPriceIsLoggedAndNeverCharged) {
  sb::MemoryStore store;
  sb::World world(store, sb::sceneFiles());
  world.setAssetsDir(sbtest::assetsDir());  // the language tables
  world.log().setEcho(false);
  sb::registerUiTypes(world.registry());
  game::registerMenuTypes(world.registry());
  store.setInt("TotalEarning", 5000);
  std::string errors;
  ASSERT_TRUE(world.loadSceneText(kShop, "TrainSelection", &errors)) << errors;
  world.frame(sbtest::kFrame);
  auto* shop = world.findObjectOfType<game::TrainSelection>();
  ASSERT_NE(shop, nullptr);

  world.log().mark();
  shop->LeftBtn();  // train 3: no price authored
  EXPECT_EQ(shop->carouselPosition(), 3);
  EXPECT_EQ(world.log().countSinceMark("TrainSelection: trainsPrice has no entry for train 3"), 1u);
  EXPECT_TRUE(shop->buyButton->activeSelf());
  shop->SetWeapon();
  EXPECT_EQ(store.getInt("TotalEarning"), 5000);
  EXPECT_EQ(store.getInt("Train4"), 0);
  EXPECT_EQ(store.getInt("Train"), 0);
  EXPECT_TRUE(shop->insufficientCashDialog->activeSelf());

  // A train with a price is still bought normally.
  shop->RightBtn();
  shop->RightBtn();  // train 1
  EXPECT_EQ(shop->Price->text, "$300");
  shop->SetWeapon();
  EXPECT_EQ(store.getInt("TotalEarning"), 4700);
  EXPECT_EQ(store.getInt("Train2"), 1);
  EXPECT_EQ(shop->totalEarning->text, "  $4700");  // the balance reads as it did before buying
}

}  // namespace
