// The game's menu scenario words, added to the engine's scenario runner.
//
//   music MainMenuBG|GamePlayBG|silent   what the background-music source plays now: the clip
//                                        name while it sounds, "silent" when nothing plays (no
//                                        player, source disabled or stopped)

#include <string>

#include "game.h"
#include "platform/app/app.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "state/audio_settings.h"

namespace game {

namespace {

std::string musicNowPlaying() {
  const sb::AudioSource* source = musicSource();
  if (!source || !source->isPlaying() || !source->clip()) return "silent";
  return source->clip()->name();
}

}  // namespace

void addMenuWords(sb::ScenarioRunner& runner, sb::App& app) {
  (void)app;
  runner.addCondition("music", [](const sb::ScenarioArgs& a) {
    a.expectCount(1, "music MainMenuBG|GamePlayBG|silent");
    const std::string& want = a.word(0);
    if (want != "MainMenuBG" && want != "GamePlayBG" && want != "silent")
      throw sb::ScenarioError("music expects MainMenuBG, GamePlayBG or silent, got \"" + want +
                              "\"");
    const std::string now = musicNowPlaying();
    return sb::ScenarioRunner::Eval{now == want, now};
  });
}

}  // namespace game
