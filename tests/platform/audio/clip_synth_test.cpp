// Synthesis: the game's sound bank (every clip the scenes name, music loops of 30 s and more,
// seamless loops, a horn that swells in and dies away), tone pitch, loop wrapping and
// determinism, and a bank whose recipes are read after its clips are named.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/clip_synth.h"
#include "platform/audio/recipe_parser.h"
#include "platform/audio/sound_bank.h"
#include "test_support.h"

namespace {

std::string soundsDir() {
  return sbtest::assetsDir() + "/sounds";
}

// The game's bank, made once for the whole test program.
const sb::SoundBank& gameBank() {
  static const sb::SoundBank bank = [] {
    sb::SoundBank b;
    std::vector<std::string> errors;
    b.loadDirectory(soundsDir(), errors);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    return b;
  }();
  return bank;
}

// Root mean square of the samples between two times (seconds).
double rms(const sb::AudioClip& c, double from, double to) {
  const auto& s = c.samples();
  const size_t a = size_t(from * c.sampleRate());
  const size_t b = std::min(s.size(), size_t(to * c.sampleRate()));
  double sum = 0.0;
  for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
  return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

// Strength of one frequency between two times (Goertzel), normalised per sample.
double strength(const sb::AudioClip& c, double hz, double from, double to) {
  const auto& s = c.samples();
  const size_t a = size_t(from * c.sampleRate()), b = size_t(to * c.sampleRate());
  const double w = 2.0 * M_PI * hz / c.sampleRate();
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = a; i < b; ++i) {
    const double s0 = s[i] + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2) / double(b - a);
}

// The strongest frequency within 8 Hz of `hz` (detuned copies and vibrato spread a tone).
double bandStrength(const sb::AudioClip& c, double hz, double from, double to) {
  double best = 0.0;
  for (double f = hz - 8.0; f <= hz + 8.0; f += 1.0)
    best = std::max(best, strength(c, f, from, to));
  return best;
}

sb::AudioClip make(const std::string& json, const std::string& file = "t.json") {
  return sb::synthesize(sb::parseRecipe(json, file));
}

TEST(SoundBank, HasEveryClipTheScenesName) {
  for (const char* name : {"horn", "running", "brake", "bell", "click", "MainMenuBG", "GamePlayBG",
                           "whoosh", "crash"}) {
    const sb::AudioClip* c = gameBank().find(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->name(), name);
    EXPECT_EQ(c->channels(), 1);
    EXPECT_GT(rms(*c, 0.0, c->length()), 300.0) << name << " is (nearly) silent";
  }
  EXPECT_EQ(gameBank().find("nope"), nullptr);
}

TEST(SoundBank, MusicLoopsLastThirtySecondsWithMelodyHarmonyAndBass) {
  for (const char* name : {"MainMenuBG", "GamePlayBG"}) {
    const sb::AudioClip* c = gameBank().find(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_GE(c->length(), 30.0) << name;
    EXPECT_TRUE(c->seamlessLoop()) << name;
    std::ifstream in(soundsDir() + "/" + name + ".json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto music = std::get<sb::MusicRecipe>(sb::parseRecipe(text, name).body);
    std::vector<std::string> parts;
    for (const auto& p : music.parts)
      if (!p.notes.empty()) parts.push_back(p.label);
    EXPECT_EQ(parts, (std::vector<std::string>{"melody", "harmony", "bass"})) << name;
    // The tune goes on through the whole loop: no stretch of two seconds falls silent.
    for (double t = 0.0; t + 2.0 <= c->length(); t += 2.0)
      EXPECT_GT(rms(*c, t, t + 2.0), 500.0) << name << " at " << t << " s";
  }
}

// The jump from the last sample back to the first is no bigger than the clip's own
// sample-to-sample steps (all but the steepest one in a hundred).
TEST(SoundBank, LoopsWrapWithoutAClick) {
  int loops = 0;
  for (const auto& c : gameBank().clips()) {
    if (!c->seamlessLoop()) continue;
    ++loops;
    const auto& s = c->samples();
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int p99 = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(s.front() - s.back()), p99) << c->name();
  }
  EXPECT_GE(loops, 4);  // running, brake and both music loops
}

TEST(SoundBank, HornIsAChordThatSwellsInAndDiesAway) {
  const sb::AudioClip& horn = *gameBank().find("horn");
  const double held = rms(horn, 0.5, 0.9);
  ASSERT_GT(held, 1000.0);
  // Attack: quiet at the start, rising over the first tenth of a second.
  EXPECT_LT(rms(horn, 0.0, 0.01), 0.2 * held);
  EXPECT_LT(rms(horn, 0.0, 0.02), rms(horn, 0.03, 0.05));
  EXPECT_LT(rms(horn, 0.03, 0.05), rms(horn, 0.1, 0.15));
  // Held steady, then released to silence at the end.
  EXPECT_NEAR(rms(horn, 1.0, 1.2) / held, 1.0, 0.25);
  EXPECT_LT(rms(horn, horn.length() - 0.02, horn.length()), 0.05 * held);
  EXPECT_LT(rms(horn, horn.length() - 0.2, horn.length() - 0.1), rms(horn, 1.1, 1.2));
  EXPECT_EQ(horn.samples().front(), 0);
  EXPECT_LE(std::abs(horn.samples().back()), 50);
  // Three tones: D#4, F#4 and B4 sound far stronger than the notes between them.
  for (double note : {311.13, 369.99, 493.88})
    for (double between : {340.0, 430.0})
      EXPECT_GT(bandStrength(horn, note, 0.3, 1.1), 8.0 * bandStrength(horn, between, 0.3, 1.1))
          << note << " Hz against " << between << " Hz";
}

TEST(Synthesis, ToneSoundsAtItsPitch) {
  for (double hz : {110.0, 440.0, 1000.0}) {
    char json[200];
    std::snprintf(json, sizeof json,
                  R"({"kind": "effect", "length": 1, "layers": [{"wave": "sine", "freqs": [%g],
                      "envelope": {"attack": 0.01, "release": 0.01}}]})",
                  hz);
    const sb::AudioClip c = make(json);
    EXPECT_EQ(c.frames(), 22050u);
    int crossings = 0;
    const auto& s = c.samples();
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
    EXPECT_NEAR(crossings / 2.0, hz, 2.0) << hz;
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), std::lround(0.8 * 32767));  // the peak
  }
}

// A hit near the loop's end rings on past it: what a listener hears when the loop wraps is its
// tail at the start of the loop.
TEST(Synthesis, LoopCarriesARingingHitOverTheWrap) {
  const sb::AudioClip c = make(R"({"kind": "effect", "length": 1, "loop": true, "layers": [
      {"wave": "sine", "freqs": [300], "hits": {"every": 1, "at": [0.9]},
       "envelope": {"attack": 0.005, "decay": 0.25, "sustain": 0, "release": 0.05}}]})");
  EXPECT_EQ(c.frames(), 22050u);
  EXPECT_GT(rms(c, 0.0, 0.05), 0.1 * rms(c, 0.9, 1.0));  // the tail, wrapped
  EXPECT_LT(rms(c, 0.4, 0.8), 1.0);                      // silence between
  const sb::AudioClip oneShot = make(R"({"kind": "effect", "length": 1, "layers": [
      {"wave": "sine", "freqs": [300], "hits": {"every": 1, "at": [0.9]},
       "envelope": {"attack": 0.005, "decay": 0.25, "sustain": 0, "release": 0.05}}]})");
  EXPECT_LT(rms(oneShot, 0.0, 0.05), 1.0);  // a one-shot just ends
}

// The same for music: the last note's release sounds over the first beat, a rest, when the tune
// comes round again; the loop stays exactly the song's length.
TEST(Synthesis, MusicLoopCarriesTheLastNotesReleaseIntoTheStart) {
  const std::string song = R"({"kind": "music", "tempo": 120, "progression": ["C"], %LOOP%
      "instruments": {"pad": {"wave": "triangle", "envelope": {"attack": 0.01, "release": 0.8}}},
      "melody": {"instrument": "pad", "legato": 1, "notes": ["r 1", "E4 1", "r 1", "G4 1"]}})";
  auto with = [&](const char* loop) {
    std::string text = song;
    text.replace(text.find("%LOOP%"), 6, loop);
    return make(text);
  };
  const sb::AudioClip looped = with("");
  EXPECT_EQ(looped.frames(), 44100u);  // 4 beats at 120 per minute
  EXPECT_GT(rms(looped, 0.0, 0.1), 0.2 * rms(looped, 1.6, 1.9));
  const sb::AudioClip once = with(R"("loop": false,)");
  EXPECT_LT(rms(once, 0.0, 0.1), 1.0);
  EXPECT_GT(once.length(), 2.7);  // the release rings on past the song's end instead
}

TEST(Synthesis, SameRecipeSameSamples) {
  const std::string noisy = R"({"kind": "effect", "length": 0.5, "layers": [
      {"wave": "noise", "lowpass": 2000}, {"wave": "saw", "unison": 3, "detune": 20,
       "freqs": [220]}]})";
  const sb::AudioClip a = make(noisy), b = make(noisy);
  EXPECT_EQ(a.samples(), b.samples());
  // The seed comes from the clip's name: two clips of one recipe do not share their noise.
  const sb::AudioClip other = make(noisy, "other.json");
  EXPECT_NE(a.samples(), other.samples());

  sb::SoundBank again;
  std::vector<std::string> errors;
  again.loadDirectory(soundsDir(), errors);
  ASSERT_EQ(again.clips().size(), gameBank().clips().size());
  for (size_t i = 0; i < again.clips().size(); ++i)
    EXPECT_EQ(again.clips()[i]->samples(), gameBank().clips()[i]->samples())
        << again.clips()[i]->name();
}

// Start-up does not wait for synthesis: a bank made in the background (or lengths only, headless)
// knows every clip's length at once, and the background one ends with the very same samples. A
// bank listed first knows its clips by name only until it reads them, and then has the same.
TEST(SoundBank, LengthsComeFirstAndBackgroundSamplesMatch) {
  struct Case {
    sb::Synthesis when;
    bool samples;
    bool listedFirst;
  };
  for (const Case c :
       {Case{sb::Synthesis::Background, true, false}, Case{sb::Synthesis::Never, false, false},
        Case{sb::Synthesis::Background, true, true}}) {
    sb::SoundBank bank;
    std::vector<std::string> errors;
    if (c.listedFirst) {
      EXPECT_EQ(bank.listDirectory(soundsDir(), errors), gameBank().clips().size());
      EXPECT_TRUE(bank.hasUnread());
      for (const auto& made : gameBank().clips()) {
        const sb::AudioClip* named = bank.find(made->name());
        ASSERT_NE(named, nullptr) << made->name();
        EXPECT_FALSE(named->described());
        EXPECT_EQ(named->length(), 0.0);
      }
      bank.readListed(errors, c.when);
      EXPECT_FALSE(bank.hasUnread());
    } else {
      bank.loadDirectory(soundsDir(), errors, c.when);
    }
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(bank.clips().size(), gameBank().clips().size());
    for (size_t i = 0; i < bank.clips().size(); ++i) {
      const sb::AudioClip& made = *gameBank().clips()[i];
      const sb::AudioClip& early = *bank.clips()[i];
      EXPECT_EQ(early.name(), made.name());
      EXPECT_EQ(early.frames(), made.frames()) << made.name();
      EXPECT_EQ(early.length(), made.length()) << made.name();
      EXPECT_EQ(early.seamlessLoop(), made.seamlessLoop()) << made.name();
      EXPECT_TRUE(early.described());
    }
    bank.waitUntilReady();
    for (size_t i = 0; i < bank.clips().size(); ++i) {
      EXPECT_EQ(bank.clips()[i]->ready(), c.samples) << bank.clips()[i]->name();
      if (c.samples) {
        EXPECT_EQ(bank.clips()[i]->samples(), gameBank().clips()[i]->samples())
            << bank.clips()[i]->name();
      }
    }
  }
  // A bank dropped while its synthesis runs stops it and waits for it.
  sb::SoundBank dropped;
  std::vector<std::string> errors;
  dropped.loadDirectory(soundsDir(), errors, sb::Synthesis::Background);
}

// A quitting game does not wait for a music clip: a cancelled synthesis gives no samples, one
// that was not cancelled gives the clip's own.
TEST(Synthesis, CancelledMusicGivesNothingAndTheRestIsUntouched) {
  std::ifstream in(soundsDir() + "/MainMenuBG.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const sb::SoundRecipe music = sb::parseRecipe(text, "MainMenuBG.json");
  std::atomic<bool> cancel{true};
  EXPECT_TRUE(sb::synthesizeSamples(music, &cancel).empty());
  cancel = false;
  EXPECT_EQ(sb::synthesizeSamples(music, &cancel), gameBank().find("MainMenuBG")->samples());
}

TEST(SoundBank, AFaultyRecipeIsReportedAndTheRestStillLoad) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("sb-sounds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "beep.json")
      << R"({"kind": "effect", "length": 0.2, "layers": [{"freqs": [880]}]})";
  std::ofstream(dir / "honk.json")
      << R"({"kind": "effect", "length": 0.2, "layers": [{"notes": ["A4", "H9"]}]})";
  std::ofstream(dir / "README.md") << "not a recipe";
  sb::SoundBank bank;
  std::vector<std::string> errors;
  EXPECT_EQ(bank.loadDirectory(dir.string(), errors), 1u);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(errors,
            (std::vector<std::string>{R"(honk.json: layers[0].notes[1]: unknown note "H9")"}));
  EXPECT_NE(bank.find("beep"), nullptr);
  EXPECT_EQ(bank.find("honk"), nullptr);

  // A second clip of the same name is refused; the first stays.
  std::string error;
  const sb::AudioClip* beep = bank.find("beep");
  EXPECT_FALSE(bank.addRecipe(R"({"kind": "effect", "length": 1, "layers": [{"freqs": [1]}]})",
                              "beep.json", error));
  EXPECT_EQ(error, R"(beep.json: a clip named "beep" is already in the bank)");
  EXPECT_EQ(bank.find("beep"), beep);
  EXPECT_NEAR(beep->length(), 0.2, 1e-9);

  errors.clear();
  EXPECT_EQ(bank.loadDirectory((dir / "missing").string(), errors), 0u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no such directory"), std::string::npos);

  // Listed first, the faulty recipe's clip is there by name (scenes may hold it) and, once read,
  // reported and without sound.
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "beep.json")
      << R"({"kind": "effect", "length": 0.2, "layers": [{"freqs": [880]}]})";
  std::ofstream(dir / "honk.json")
      << R"({"kind": "effect", "length": 0.2, "layers": [{"notes": ["A4", "H9"]}]})";
  sb::SoundBank listed;
  errors.clear();
  EXPECT_EQ(listed.listDirectory(dir.string(), errors), 2u);
  EXPECT_TRUE(errors.empty());
  listed.readListed(errors, sb::Synthesis::Now);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(errors,
            (std::vector<std::string>{R"(honk.json: layers[0].notes[1]: unknown note "H9")"}));
  ASSERT_NE(listed.find("honk"), nullptr);
  EXPECT_TRUE(listed.find("honk")->described());
  EXPECT_EQ(listed.find("honk")->frames(), 0u);
  EXPECT_NEAR(listed.find("beep")->length(), 0.2, 1e-9);
  EXPECT_TRUE(listed.find("beep")->ready());

  errors.clear();
  EXPECT_EQ(listed.listDirectory((dir / "missing").string(), errors), 0u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no such directory"), std::string::npos);
}

}  // namespace
