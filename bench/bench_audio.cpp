// links: sb_audio sb_store sb_test_support
// The audio module's figures: synthesising the whole sound bank at start-up (all clips; its target
// is in bench/targets.json), each clip on its own, and the per-frame cost of the null backend with
// the sources a driving frame has playing (music, running loop, brake, horn).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_synth.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/recipe_parser.h"
#include "platform/audio/sound_bank.h"
#include "test_support.h"

namespace {

std::string soundsDir() {
  return sbtest::assetsDir() + "/sounds";
}

// The whole bank, as the game makes it at start-up: read, parse, synthesise every recipe.
void BM_SynthesiseSoundBank(benchmark::State& state) {
  size_t clips = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    sb::SoundBank bank;
    std::vector<std::string> errors;
    clips = bank.loadDirectory(soundsDir(), errors);
    if (!errors.empty()) state.SkipWithError(errors.front().c_str());
    seconds = 0.0;
    for (const auto& c : bank.clips()) seconds += c->length();
    benchmark::DoNotOptimize(bank.clips().data());
  }
  state.counters["clips"] = double(clips);
  state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_SynthesiseSoundBank)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One clip: where the bank's time goes.
void BM_SynthesiseClip(benchmark::State& state, const char* name) {
  std::ifstream in(soundsDir() + "/" + name + ".json");
  std::ostringstream text;
  text << in.rdbuf();
  const sb::SoundRecipe recipe = sb::parseRecipe(text.str(), std::string(name) + ".json");
  double seconds = 0.0;
  for (auto _ : state) {
    sb::AudioClip clip = sb::synthesize(recipe);
    seconds = clip.length();
    benchmark::DoNotOptimize(clip.samples().data());
  }
  state.counters["audio_s"] = seconds;
}
BENCHMARK_CAPTURE(BM_SynthesiseClip, horn, "horn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthesiseClip, running, "running")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthesiseClip, brake, "brake")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthesiseClip, MainMenuBG, "MainMenuBG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthesiseClip, GamePlayBG, "GamePlayBG")->Unit(benchmark::kMillisecond);

// A driving frame's audio on the null backend: four sources playing, one is-playing check each
// (the driving controls ask before starting the running and brake sounds), one update.
void BM_NullBackendFrame(benchmark::State& state) {
  sb::AudioClip loop("loop", 22050, 1, std::vector<int16_t>(22050, 0), true);
  sb::AudioClip shot("shot", 22050, 1, std::vector<int16_t>(22050 * 2, 0), false);
  sb::NullAudioBackend backend;
  sb::VoiceId voices[4] = {backend.play(loop, true, 1, 1), backend.play(loop, true, 1, 1.3f),
                           backend.play(loop, true, 1, 1), backend.play(shot, false, 1, 1)};
  for (auto _ : state) {
    bool any = false;
    for (const sb::VoiceId& v : voices) any |= backend.isPlaying(v);
    if (!backend.isPlaying(voices[3])) voices[3] = backend.play(shot, false, 1, 1);
    backend.update(sbtest::kFrame);
    benchmark::DoNotOptimize(any);
  }
}
BENCHMARK(BM_NullBackendFrame);

}  // namespace

BENCHMARK_MAIN();
