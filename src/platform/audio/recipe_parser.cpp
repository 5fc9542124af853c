// Sound recipe files: JSON in, checked SoundRecipe out. Every fault names the file and the place.
// The shared reading helpers are in recipe_reading.cpp, music in music_recipe_parser.cpp.

#include "platform/audio/recipe_parser.h"

#include "platform/audio/music_recipe_parser.h"
#include "platform/audio/music_theory.h"
#include "platform/audio/recipe_reading.h"

namespace sb {
namespace {

using namespace recipe;

// ---- Effects ------------------------------------------------------------------------------

EffectLayer layerOf(const Context& cx, const json& j, const std::string& path, float length) {
  // Rejects unknown keys before reading values, because voiceOf() leaves that check to its caller.
  // The effect's length arrives as a parameter since it bounds the times read below.
  checkObject(cx, j, path,
              {SB_VOICE_KEYS, "notes", "freqs", "start", "end", "bend", "sweep", "hits"});
  EffectLayer l;
  l.voice = voiceOf(cx, j, path);
  if (j.contains("notes") && j.contains("freqs"))
    cx.fail(path, "give \"notes\" or \"freqs\", not both");
  if (j.contains("notes")) {
    const json& notes = array(cx, j, path, "notes");
    for (size_t i = 0; i < notes.size(); ++i) {
      const std::string np = indexed(join(path, "notes"), i);
      if (!notes[i].is_string()) cx.fail(np, "expected a note name such as \"A4\"");
      // Notes are stored as frequencies, so both spellings fill the same list: "A4" becomes MIDI
      // 69, then 440 Hz.
      l.freqs.push_back(float(midiToHz(noteOrFail(cx, np, notes[i].get<std::string>()))));
    }
  } else if (j.contains("freqs")) {
    const json& freqs = array(cx, j, path, "freqs");
    for (size_t i = 0; i < freqs.size(); ++i) {
      const std::string fp = indexed(join(path, "freqs"), i);
      if (!freqs[i].is_number() || freqs[i].get<double>() <= 0.0 ||
          freqs[i].get<double>() > 20000.0)
        cx.fail(fp, "expected a frequency in Hz (above 0, up to 20000)");
      l.freqs.push_back(freqs[i].get<float>());
    }
  }
  // Tested on the filled list rather than on the keys, so an empty "notes" array is refused as
  // well. Only noise may go without a pitch.
  if (l.voice.wave != Wave::Noise && l.freqs.empty())
    cx.fail(path, "a tone layer needs \"notes\" or \"freqs\"");
  l.start = float(number(cx, j, path, "start", 0.0, 0.0, length));
  // The fallback of -1 lies outside the allowed range on purpose: number() returns it unchecked,
  // so a negative end tells that the key was absent. The order test therefore runs only when the
  // key is there; start 0.5 with end 0.5 is a fault.
  l.end = float(number(cx, j, path, "end", -1.0, 0.0, length));
  if (j.contains("end") && l.end <= l.start) cx.fail(join(path, "end"), "must come after start");
  if (auto it = j.find("bend"); it != j.end()) {
    const std::string bp = join(path, "bend");
    checkObject(cx, *it, bp, {"cents", "time"});
    l.bendCents = float(requiredNumber(cx, *it, bp, "cents", -2400.0, 2400.0));
    l.bendTime = float(requiredNumber(cx, *it, bp, "time", 0.0, length));
  }
  // Zero means no sweep. A value from the file is at least 1, so the test below can tell a given
  // sweep from an absent one by its sign alone.
  l.sweepHz = float(number(cx, j, path, "sweep", 0.0, 1.0, 20000.0));
  if (l.sweepHz > 0.0f && l.voice.lowpassHz <= 0.0f)
    cx.fail(join(path, "sweep"), "needs a \"lowpass\" to start from");
  if (auto it = j.find("hits"); it != j.end()) {
    const std::string hp = join(path, "hits");
    checkObject(cx, *it, hp, {"every", "at", "levels"});
    // Must be read before the offsets, which are checked against it.
    l.hitEvery = float(requiredNumber(cx, *it, hp, "every", 0.01, length));
    const json& at = array(cx, *it, hp, "at");
    for (size_t i = 0; i < at.size(); ++i) {
      // The upper bound is exclusive: with "every" at 0.5, offsets 0 and 0.25 pass and 0.5 is a
      // fault.
      if (!at[i].is_number() || at[i].get<double>() < 0.0 || at[i].get<double>() >= l.hitEvery)
        cx.fail(indexed(join(hp, "at"), i), "expected an offset from 0 up to \"every\"");
      l.hits.push_back(at[i].get<float>());
    }
    // Levels pair with offsets by index, hence the equal counts. Without the key hitLevels stays
    // empty, so code that uses it must not assume one entry per hit.
    if (it->contains("levels")) {
      const json& levels = array(cx, *it, hp, "levels");
      if (levels.size() != at.size()) cx.fail(join(hp, "levels"), "needs one level per offset");
      for (size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i].is_number() || levels[i].get<double>() < 0.0 || levels[i].get<double>() > 4)
          cx.fail(indexed(join(hp, "levels"), i), "expected a level from 0 to 4");
        l.hitLevels.push_back(levels[i].get<float>());
      }
    }
  }
  return l;
}

// Reads the top-level object, whose keys parseRecipe() has already checked; the empty path makes
// faults read "length" rather than ".length". The length comes first because layerOf() needs it as
// a limit.
EffectRecipe effectOf(const Context& cx, const json& j) {
  EffectRecipe e;
  e.length = float(requiredNumber(cx, j, "", "length", 0.01, 120.0));
  const json& layers = array(cx, j, "", "layers");
  if (layers.empty()) cx.fail("layers", "needs at least one layer");
  for (size_t i = 0; i < layers.size(); ++i)
    e.layers.push_back(layerOf(cx, layers[i], indexed("layers", i), e.length));
  return e;
}

// FNV-1a over the bytes of the name, so a recipe without a "seed" gets the same one on each load,
// and renaming its file changes it. The cast to uint8_t keeps the result the same whether char is
// signed or not. A hash of 0 becomes 1, the lowest seed a file may give.
uint32_t seedOf(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return h ? h : 1u;
}

}  // namespace

// ---- Entry point ------------------------------------------------------------------------------

SoundRecipe parseRecipe(std::string_view textIn, const std::string& fileName) {
  // Works from the general to the particular: JSON syntax, the set of keys, the values both kinds
  // share, then the body that "kind" selects. The first fault throws, so no partly filled recipe
  // is returned.
  Context cx{fileName};
  json j;
  try {
    j = json::parse(textIn);
  } catch (const json::exception& e) {  // parse_error, or out_of_range for 2e308
    // what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: …".
    std::string what = e.what();
    const size_t close = what.find("] ");
    cx.fail("", close == std::string::npos ? what : what.substr(close + 2));
  }
  // The list joins the keys of both kinds. A misspelt key fails here, while a real key in the
  // wrong kind gets past and earns the clearer message below.
  checkObject(
      cx, j, "",
      {"kind", "sampleRate", "peak", "loop", "seed", "length", "layers", "tempo", "beatsPerBar",
       "key", "progression", "repeat", "instruments", "melody", "harmony", "bass"});
  SoundRecipe r;
  // Only the last extension goes: "horn.json" gives "horn" and "horn.low.json" gives "horn.low".
  // Without a dot, rfind() returns npos and the whole name is kept.
  r.name = fileName.substr(0, fileName.rfind('.'));
  const std::string kind = text(cx, j, "", "kind", nullptr);
  const double rate = number(cx, j, "", "sampleRate", 22050, 8000, 48000);
  // Compared as a double, before the conversion to int, so 22050.5 is refused instead of being cut
  // to 22050.
  if (rate != 11025 && rate != 22050 && rate != 44100)
    cx.fail("sampleRate", "must be 11025, 22050 or 44100");
  r.sampleRate = int(rate);
  r.peak = float(number(cx, j, "", "peak", 0.8, 0.01, 1.0));
  // The range ends at the largest uint32_t, which keeps the conversion defined; a fraction is
  // dropped.
  r.seed = uint32_t(number(cx, j, "", "seed", seedOf(r.name), 1, 4294967295.0));
  if (kind == "effect") {
    for (const char* k : {"tempo", "beatsPerBar", "key", "progression", "repeat", "instruments",
                          "melody", "harmony", "bass"})
      if (j.contains(k)) cx.fail(k, "belongs in a music recipe, not an effect");
    r.loop = boolean(cx, j, "", "loop", false);
    r.body = effectOf(cx, j);
  } else if (kind == "music") {
    for (const char* k : {"length", "layers"})
      if (j.contains(k)) cx.fail(k, "belongs in an effect recipe, not music");
    r.loop = boolean(cx, j, "", "loop", true);
    r.body = parseMusic(cx, j);
  } else {
    cx.fail("kind", "unknown kind \"" + kind + "\" (effect, music)");
  }
  return r;
}

}  // namespace sb
