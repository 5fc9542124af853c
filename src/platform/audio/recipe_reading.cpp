// Checked reads for sound recipes; see recipe_reading.h.
//
// Sections: reading helpers · voices.

#include "platform/audio/recipe_reading.h"

#include <cstdio>
#include <map>

#include "platform/audio/music_theory.h"
#include "platform/audio/recipe_parser.h"

namespace sb::recipe {

// ---- Reading helpers --------------------------------------------------------------------------

void Context::fail(const std::string& path, const std::string& message) const {
  // Throws, so the checks that call it need no return after it, and code below a check may rely on
  // what was checked.
  throw RecipeError(file + ": " + (path.empty() ? "" : path + ": ") + message);
}

// At the top level the path is empty and the key stands alone, without a leading dot.
std::string join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string indexed(const std::string& path, size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// Refusing unknown keys matters because the optional reads fall back silently: without it, a
// misspelt "atack" would simply leave the default attack in place.
void checkObject(const Context& cx, const json& j, const std::string& path,
                 std::initializer_list<const char*> allowed) {
  if (!j.is_object()) cx.fail(path, "expected an object");
  for (const auto& [key, value] : j.items()) {
    // Skipped before the lookup, so a comment may hold a value of any type.
    if (key == "comment") continue;
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (!known) cx.fail(path, "unknown key \"" + key + "\"");
  }
}

// The fallback is returned without a range check. Callers rely on this to mark an absent key with
// a value the file could not give, such as -1 for a layer's "end"; checking it here would make
// those keys mandatory.
double number(const Context& cx, const json& obj, const std::string& path, const char* key,
              double fallback, double lo, double hi) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  const std::string where = join(path, key);
  if (!it->is_number()) cx.fail(where, "expected a number");
  const double v = it->get<double>();
  // Written as a negated "inside" test so that NaN, which fails both comparisons, counts as out of
  // range.
  if (!(v >= lo && v <= hi)) {
    char buf[96];
    // %g keeps six significant digits, so a large limit is shown rounded: 4294967295 appears as
    // 4.29497e+09.
    std::snprintf(buf, sizeof buf, "%g is out of range (%g to %g)", v, lo, hi);
    cx.fail(where, buf);
  }
  return v;
}

double requiredNumber(const Context& cx, const json& obj, const std::string& path, const char* key,
                      double lo, double hi) {
  // A missing key is reported at the object that lacks it, a bad value at the key itself. After
  // this check the 0.0 passed below is never used.
  if (!obj.contains(key)) cx.fail(path, std::string("missing \"") + key + "\"");
  return number(cx, obj, path, key, 0.0, lo, hi);
}

bool boolean(const Context& cx, const json& obj, const std::string& path, const char* key,
             bool fallback) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_boolean()) cx.fail(join(path, key), "expected true or false");
  return it->get<bool>();
}

std::string text(const Context& cx, const json& obj, const std::string& path, const char* key,
                 const char* fallback) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    // Must come before the return: building a std::string from a null pointer is undefined.
    if (!fallback) cx.fail(path, std::string("missing \"") + key + "\"");
    return fallback;
  }
  if (!it->is_string()) cx.fail(join(path, key), "expected a string");
  return it->get<std::string>();
}

// Returns a reference into the parsed document, so it is valid only while that document lives
// unchanged. An empty array passes; callers that need an element check for it themselves.
const json& array(const Context& cx, const json& obj, const std::string& path, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) cx.fail(path, std::string("missing \"") + key + "\"");
  if (!it->is_array()) cx.fail(join(path, key), "expected an array");
  return *it;
}

int noteOrFail(const Context& cx, const std::string& path, const std::string& name) {
  auto midi = parseNoteName(name);
  if (!midi) cx.fail(path, "unknown note \"" + name + "\"");
  return *midi;
}

// ---- Voices -------------------------------------------------------------------------------

namespace {

Wave waveOf(const Context& cx, const std::string& path, const std::string& name) {
  // Built once, on the first call. The match is exact, so "Sine" is unknown.
  static const std::map<std::string, Wave> kWaves = {
      {"sine", Wave::Sine},     {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
      {"square", Wave::Square}, {"pulse", Wave::Pulse},       {"noise", Wave::Noise}};
  auto it = kWaves.find(name);
  if (it == kWaves.end())
    cx.fail(path, "unknown wave \"" + name + "\" (sine, triangle, saw, square, pulse, noise)");
  return it->second;
}

// The defaults are those of a fresh Envelope, so a file may give just the stages it changes.
// Changing the initial values in that struct changes the sound of recipes that leave them out.
Envelope envelopeOf(const Context& cx, const json& j, const std::string& path) {
  checkObject(cx, j, path, {"attack", "decay", "sustain", "release"});
  Envelope e;
  e.attack = float(number(cx, j, path, "attack", e.attack, 0.0, 30.0));
  e.decay = float(number(cx, j, path, "decay", e.decay, 0.0, 30.0));
  e.sustain = float(number(cx, j, path, "sustain", e.sustain, 0.0, 1.0));
  e.release = float(number(cx, j, path, "release", e.release, 0.0, 30.0));
  return e;
}

}  // namespace

// Does not reject unknown keys, since a layer and an instrument allow different extra ones. A new
// voice key must be added to SB_VOICE_KEYS too, or checkObject() refuses it before it is read
// here.
Voice voiceOf(const Context& cx, const json& j, const std::string& path) {
  Voice v;
  v.wave = waveOf(cx, join(path, "wave"), text(cx, j, path, "wave", "sine"));
  v.pulseWidth = float(number(cx, j, path, "width", v.pulseWidth, 0.05, 0.95));
  v.unison = int(number(cx, j, path, "unison", 1, 1, 4));
  // Reads the value again to compare it with the truncated one: 2.5 became 2, and 2 differs from
  // 2.5, so it is a fault. The range check has already held it to 1 to 4.
  if (double(v.unison) != number(cx, j, path, "unison", 1, 1, 4))
    cx.fail(join(path, "unison"), "expected a whole number");
  v.detuneCents = float(number(cx, j, path, "detune", 0.0, 0.0, 100.0));
  if (auto it = j.find("envelope"); it != j.end())
    v.envelope = envelopeOf(cx, *it, join(path, "envelope"));
  // Zero is also the default, and layerOf() takes it as no low-pass when it checks "sweep".
  v.lowpassHz = float(number(cx, j, path, "lowpass", 0.0, 0.0, 20000.0));
  v.highpassHz = float(number(cx, j, path, "highpass", 0.0, 0.0, 20000.0));
  // Vibrato may be left out as a whole, but once present it needs both rate and depth.
  if (auto it = j.find("vibrato"); it != j.end()) {
    const std::string vp = join(path, "vibrato");
    checkObject(cx, *it, vp, {"rate", "depth"});
    v.vibratoHz = float(requiredNumber(cx, *it, vp, "rate", 0.0, 40.0));
    v.vibratoCents = float(requiredNumber(cx, *it, vp, "depth", 0.0, 1200.0));
  }
  v.gain = float(number(cx, j, path, "gain", 1.0, 0.0, 4.0));
  return v;
}

}  // namespace sb::recipe
