// BGSound across scene loads: which clip plays after each kind of scene change, whether the
// gameplay clip is restarted, and that a second "MainMenu" keeps a single player. The clips are
// short and the source does not loop, so a restart shows as a clip still sounding after its end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_module.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/register_types.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "state/bg_sound.h"
#include "state/build_list.h"
#include "test_support.h"

namespace {

constexpr float kFrame = sbtest::kFrame;

// "MainMenuBG" and "GamePlayBG", 1 s each.
std::unique_ptr<sb::SoundBank> musicBank() {
  auto bank = std::make_unique<sb::SoundBank>();
  std::string error;
  for (const char* name : {"MainMenuBG.json", "GamePlayBG.json"})
    EXPECT_TRUE(bank->addRecipe(
        R"({"kind": "effect", "length": 1.0, "layers": [{"freqs": [330]}]})", name, error))
        << error;
  return bank;
}

const char* kMainMenu = R"({"objects": [{"name": "Music", "components": [
  {"type": "AudioSource"},
  {"type": "BGSound", "GamePlayBG": "GamePlayBG", "MainMenuBG": "MainMenuBG"}]}]})";
const char* kEmpty = R"({"objects": [{"name": "Screen"}]})";

struct MusicWorld {
  MusicWorld() : world(store, sb::sceneFiles()) {
    world.log().setEcho(false);
    world.setBuildList(game::buildList());
    sb::registerAudioTypes(world.registry());
    game::registerStateTypes(world.registry());
    world.addModule(
        std::make_unique<sb::AudioModule>(world, sb::AudioOutput::Headless, musicBank()));
  }
  ~MusicWorld() { game::BGSound::instance = nullptr; }

  void load(const std::string& scene) {
    std::string errors;
    ASSERT_TRUE(world.loadSceneText(scene == "MainMenu" ? kMainMenu : kEmpty, scene, &errors))
        << errors;
  }
  void run(float seconds) {
    for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i) world.frame(kFrame);
  }
  sb::AudioSource& source() { return *game::BGSound::instance->audioSource(); }
  std::string playing() {
    if (!source().isPlaying() || !source().clip()) return "silent";
    return source().clip()->name();
  }
  size_t players() const {
    size_t n = 0;
    for (const auto& o : world.objects())
      if (!o->destroyRequested() && o->getComponent<game::BGSound>()) ++n;
    return n;
  }

  sb::MemoryStore store;
  sb::World world;
};

struct Route {
  const char* name;
  std::vector<const char*> scenes;  // loaded in turn, 0.3 s apart (clips last 1 s)
  const char* clip;                 // what sounds 0.3 s after the last load
  bool restartedAtLast;             // the last load started the clip again
};

class MusicRoute : public ::testing::TestWithParam<Route> {};

TEST_P(MusicRoute, PlaysTheRightClipAndRestartsOnlyWhenDue) {
  const Route& r = GetParam();
  MusicWorld m;
  for (const char* scene : r.scenes) {
    m.load(scene);
    m.run(0.3f);
  }
  EXPECT_EQ(m.playing(), r.clip);
  // 0.6 s more: a clip started before the last load has been sounding at least 1.2 s and has
  // ended; one started by the last load has sounded 0.9 s.
  m.run(0.6f);
  EXPECT_EQ(m.source().isPlaying(), r.restartedAtLast);
}

INSTANTIATE_TEST_SUITE_P(
    SceneChanges, MusicRoute,
    ::testing::Values(
        Route{"MenuOnFirstFrame", {"MainMenu"}, "MainMenuBG", true},
        Route{"GameplayStarts", {"MainMenu", "TrainSelection", "GamePlay"}, "GamePlayBG", true},
        Route{"ReloadKeepsGameplay", {"MainMenu", "GamePlay", "GamePlay"}, "GamePlayBG", false},
        Route{"CutSceneKeepsGameplay", {"MainMenu", "GamePlay", "CutScene"}, "GamePlayBG", false},
        Route{"ResultAtFiveBringsMenu", {"MainMenu", "GamePlay", "GameOver"}, "MainMenuBG", true},
        Route{"SelectionBringsMenu", {"MainMenu", "GamePlay", "Selection"}, "MainMenuBG", true},
        Route{"MenuAfterGameplay", {"MainMenu", "GamePlay", "MainMenu"}, "MainMenuBG", true},
        Route{
            "MenuAgainLeavesMenuMusic", {"MainMenu", "Selection", "MainMenu"}, "MainMenuBG", false},
        Route{"CutSceneFromShopKeepsMenu",
              {"MainMenu", "TrainSelection", "CutScene"},
              "MainMenuBG",
              false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BGSound, SecondMainMenuKeepsOnePlayer) {
  MusicWorld m;
  m.load("MainMenu");
  m.run(0.1f);
  game::BGSound* first = game::BGSound::instance;
  m.load("MainMenu");
  m.run(0.1f);
  EXPECT_EQ(game::BGSound::instance, first);
  EXPECT_EQ(m.players(), 1u);
  EXPECT_EQ(m.playing(), "MainMenuBG");
}

TEST(BGSound, DisabledSourceStillFollowsTheScenes) {
  MusicWorld m;
  m.load("MainMenu");
  m.run(0.1f);
  m.source().setEnabled(false);
  m.load("GamePlay");
  m.run(0.1f);
  EXPECT_EQ(m.playing(), "silent");
  EXPECT_TRUE(game::BGSound::instance->change);
  // Music switched on again plays the clip set last.
  m.source().setEnabled(true);
  m.source().play();
  EXPECT_EQ(m.playing(), "GamePlayBG");
}

}  // namespace
