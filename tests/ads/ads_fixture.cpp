/*
 * Sets up a complete game world for one test and tears it down again. The constructor makes a
 * temporary folder named after the running test, registers the component types and adds the UI and
 * services modules, so that scene text given to load() can name those types. run() steps a fixed
 * number of frames, while runUntil() steps until a condition holds and has a limit in real time,
 * for work done on other threads. The world owns the modules and the services keep their files in
 * the folder, so the destructor ends the world first.
 */
#include "ads_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "game.h"
#include "platform/core/type_registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/register_types.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "state/build_list.h"
#include "state/money_label.h"
#include "state/rules.h"
#include "test_support.h"

namespace game::test {

namespace {

// Stand-ins for the menu controllers the manager looks up by type name: money labels that write
// the balance as the screens do.
#define SB_FAKE_CONTROLLER(Class, Name)                                  \
  struct Class : sb::Component, MoneyLabel {                             \
    static constexpr const char* kTypeName = Name;                       \
    static void describe(sb::TypeBuilder<Class>& t) {                    \
      t.field("totalEarning", &Class::totalEarning);                     \
    }                                                                    \
    void showBalance(int32_t balance) override {                         \
      if (totalEarning) totalEarning->text = rules::moneyLabel(balance); \
    }                                                                    \
    sb::Ref<sb::Text> totalEarning;                                      \
  };
// The four types differ only in the name they are registered under. A controller whose
// totalEarning is not set in the scene ignores the balance.
SB_FAKE_CONTROLLER(FakeMainMenu, "MainMenu")
SB_FAKE_CONTROLLER(FakeModeSelection, "ModeSelection")
SB_FAKE_CONTROLLER(FakeCityLevelSelection, "CityLevelSelection")
SB_FAKE_CONTROLLER(FakeTrainSelection, "TrainSelection")
#undef SB_FAKE_CONTROLLER

std::string gameAssets() {
  return sbtest::assetsDir();
}

}  // namespace

AdsWorld::AdsWorld(const std::string& remoteAddress, const std::string& assetsDir) {
  // There is a current test only while one runs, so an AdsWorld has to be created inside a test or
  // its fixture, not as a global.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // Parameterized tests have slashes in their names: "Cases/SwitchFromFile" would otherwise become
  // a folder within a folder.
  for (char& c : name)
    if (c == '/') c = '_';
  dir_ = std::filesystem::temp_directory_path() / ("sb_ads_" + name);
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  world_ = std::make_unique<sb::World>(store_, sb::sceneFiles());
  world_->log().setEcho(false);
  world_->setBuildList(buildList());
  world_->setAssetsDir(assetsDir.empty() ? gameAssets() : assetsDir);
  sb::registerUiTypes(world_->registry());
  registerAdsTypes(world_->registry());
  registerAnalyticsTypes(world_->registry());
  world_->registry().add<FakeMainMenu>();
  world_->registry().add<FakeModeSelection>();
  world_->registry().add<FakeCityLevelSelection>();
  world_->registry().add<FakeTrainSelection>();
  world_->addModule(std::make_unique<sb::UIModule>(*world_));
  std::string address = remoteAddress;
  if (address.empty()) {
    // The answer is a valid object without the switch's key, so by default the fetch succeeds and
    // ads stay off.
    std::ofstream(dir_ / "remote.json") << R"({"something_else": true})";
    address = "file://" + (dir_ / "remote.json").string();
  }
  services_ =
      &world_->addModule(std::make_unique<sb::ServicesModule>(*world_, dir_.string(), address));
}

AdsWorld::~AdsWorld() {
  world_.reset();
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(dir_, ec);
}

void AdsWorld::load(const std::string& json, const std::string& name) {
  std::string errors;
  // A failed ASSERT leaves only this function, so the calling test goes on after it.
  ASSERT_TRUE(world_->loadSceneText(json, name, &errors)) << errors;
}

void AdsWorld::run(double seconds) {
  // Adding 0.5 rounds to the nearest frame: 0.05 s gives 3.5, cut to 3, and 1.0 / 60 gives 1 even
  // if the product falls just short of it.
  const int frames = static_cast<int>(seconds * 60.0 + 0.5);
  for (int i = 0; i < frames; ++i) world_->frame(sbtest::kFrame);
}

bool AdsWorld::stepAndCheck(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The condition is tested before the first frame, so one that already holds runs none.
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    world_->frame(sbtest::kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Both strings are pasted in behind a component's last field, so one that is not empty has to
// start with a comma, as in ", \"useBanners\": true".
std::string adServicesObject(const std::string& managerFields, const std::string& switchFields) {
  return R"({"name": "AdServices", "children": [
    {"name": "AdManager", "components": [{"type": "myAdManager", "appId": "app-1",
      "bannerID": "unit-banner", "nativeBannerID": "unit-rect", "interstitialID": "unit-inter",
      "rewardedVideoID": "unit-rewarded", "zetaAppID": "game-2")" +
         managerFields + R"(}]},
    {"name": "Analytics", "components": [{"type": "GA_Manager"}]},
    {"name": "AdsSwitch", "components": [{"type": "AdsOnOff", "adsOnOffString": "ads_on")" +
         switchFields + R"(}]}]})";
}

}  // namespace game::test
