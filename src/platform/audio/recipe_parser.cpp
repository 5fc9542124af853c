// Sound recipe files: JSON in, checked SoundRecipe out. Every fault names the file and the place.
//
// Sections: reading helpers · voices · effects · music · the entry point.

#include "platform/audio/recipe_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/audio/music_theory.h"

namespace sb {
namespace {

using nlohmann::json;

// ---- Reading helpers --------------------------------------------------------------------------

// The file being read and the way to report a fault in it.
struct Context {
  std::string file;

  [[noreturn]] void fail(const std::string& path, const std::string& message) const {
    throw RecipeError(file + ": " + (path.empty() ? "" : path + ": ") + message);
  }
};

std::string join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string indexed(const std::string& path, size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// Checks that `j` is an object whose keys are all in `allowed` ("comment" is always allowed, so
// designers can leave notes in a file).
void checkObject(const Context& cx, const json& j, const std::string& path,
                 std::initializer_list<const char*> allowed) {
  if (!j.is_object()) cx.fail(path, "expected an object");
  for (const auto& [key, value] : j.items()) {
    if (key == "comment") continue;
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (!known) cx.fail(path, "unknown key \"" + key + "\"");
  }
}

// A number in [lo, hi] under `key`, or `fallback` when the key is absent.
double number(const Context& cx, const json& obj, const std::string& path, const char* key,
              double fallback, double lo, double hi) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  const std::string where = join(path, key);
  if (!it->is_number()) cx.fail(where, "expected a number");
  const double v = it->get<double>();
  if (!(v >= lo && v <= hi)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g is out of range (%g to %g)", v, lo, hi);
    cx.fail(where, buf);
  }
  return v;
}

// A required number in [lo, hi].
double requiredNumber(const Context& cx, const json& obj, const std::string& path, const char* key,
                      double lo, double hi) {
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
    if (!fallback) cx.fail(path, std::string("missing \"") + key + "\"");
    return fallback;
  }
  if (!it->is_string()) cx.fail(join(path, key), "expected a string");
  return it->get<std::string>();
}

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

Wave waveOf(const Context& cx, const std::string& path, const std::string& name) {
  static const std::map<std::string, Wave> kWaves = {
      {"sine", Wave::Sine},     {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
      {"square", Wave::Square}, {"pulse", Wave::Pulse},       {"noise", Wave::Noise}};
  auto it = kWaves.find(name);
  if (it == kWaves.end())
    cx.fail(path, "unknown wave \"" + name + "\" (sine, triangle, saw, square, pulse, noise)");
  return it->second;
}

Envelope envelopeOf(const Context& cx, const json& j, const std::string& path) {
  checkObject(cx, j, path, {"attack", "decay", "sustain", "release"});
  Envelope e;
  e.attack = float(number(cx, j, path, "attack", e.attack, 0.0, 30.0));
  e.decay = float(number(cx, j, path, "decay", e.decay, 0.0, 30.0));
  e.sustain = float(number(cx, j, path, "sustain", e.sustain, 0.0, 1.0));
  e.release = float(number(cx, j, path, "release", e.release, 0.0, 30.0));
  return e;
}

// The voice keys shared by effect layers and instruments.
#define SB_VOICE_KEYS \
  "wave", "width", "unison", "detune", "envelope", "lowpass", "highpass", "vibrato", "gain"

// Reads the voice keys of `j`; the caller has checked which keys are allowed.
Voice voiceOf(const Context& cx, const json& j, const std::string& path) {
  Voice v;
  v.wave = waveOf(cx, join(path, "wave"), text(cx, j, path, "wave", "sine"));
  v.pulseWidth = float(number(cx, j, path, "width", v.pulseWidth, 0.05, 0.95));
  v.unison = int(number(cx, j, path, "unison", 1, 1, 4));
  if (double(v.unison) != number(cx, j, path, "unison", 1, 1, 4))
    cx.fail(join(path, "unison"), "expected a whole number");
  v.detuneCents = float(number(cx, j, path, "detune", 0.0, 0.0, 100.0));
  if (auto it = j.find("envelope"); it != j.end())
    v.envelope = envelopeOf(cx, *it, join(path, "envelope"));
  v.lowpassHz = float(number(cx, j, path, "lowpass", 0.0, 0.0, 20000.0));
  v.highpassHz = float(number(cx, j, path, "highpass", 0.0, 0.0, 20000.0));
  if (auto it = j.find("vibrato"); it != j.end()) {
    const std::string vp = join(path, "vibrato");
    checkObject(cx, *it, vp, {"rate", "depth"});
    v.vibratoHz = float(requiredNumber(cx, *it, vp, "rate", 0.0, 40.0));
    v.vibratoCents = float(requiredNumber(cx, *it, vp, "depth", 0.0, 1200.0));
  }
  v.gain = float(number(cx, j, path, "gain", 1.0, 0.0, 4.0));
  return v;
}

// ---- Effects ------------------------------------------------------------------------------

EffectLayer layerOf(const Context& cx, const json& j, const std::string& path, float length) {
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
  if (l.voice.wave != Wave::Noise && l.freqs.empty())
    cx.fail(path, "a tone layer needs \"notes\" or \"freqs\"");
  l.start = float(number(cx, j, path, "start", 0.0, 0.0, length));
  l.end = float(number(cx, j, path, "end", -1.0, 0.0, length));
  if (j.contains("end") && l.end <= l.start) cx.fail(join(path, "end"), "must come after start");
  if (auto it = j.find("bend"); it != j.end()) {
    const std::string bp = join(path, "bend");
    checkObject(cx, *it, bp, {"cents", "time"});
    l.bendCents = float(requiredNumber(cx, *it, bp, "cents", -2400.0, 2400.0));
    l.bendTime = float(requiredNumber(cx, *it, bp, "time", 0.0, length));
  }
  l.sweepHz = float(number(cx, j, path, "sweep", 0.0, 1.0, 20000.0));
  if (l.sweepHz > 0.0f && l.voice.lowpassHz <= 0.0f)
    cx.fail(join(path, "sweep"), "needs a \"lowpass\" to start from");
  if (auto it = j.find("hits"); it != j.end()) {
    const std::string hp = join(path, "hits");
    checkObject(cx, *it, hp, {"every", "at", "levels"});
    l.hitEvery = float(requiredNumber(cx, *it, hp, "every", 0.01, length));
    const json& at = array(cx, *it, hp, "at");
    for (size_t i = 0; i < at.size(); ++i) {
      if (!at[i].is_number() || at[i].get<double>() < 0.0 || at[i].get<double>() >= l.hitEvery)
        cx.fail(indexed(join(hp, "at"), i), "expected an offset from 0 up to \"every\"");
      l.hits.push_back(at[i].get<float>());
    }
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

EffectRecipe effectOf(const Context& cx, const json& j) {
  EffectRecipe e;
  e.length = float(requiredNumber(cx, j, "", "length", 0.01, 120.0));
  const json& layers = array(cx, j, "", "layers");
  if (layers.empty()) cx.fail("layers", "needs at least one layer");
  for (size_t i = 0; i < layers.size(); ++i)
    e.layers.push_back(layerOf(cx, layers[i], indexed("layers", i), e.length));
  return e;
}

// ---- Music --------------------------------------------------------------------------------

// "E5 1", "C5+E5 0.5", "r 2", "G4" (one beat), "A4 1/3": notes (or a rest) and a length in beats.
struct Step {
  std::vector<int> midi;  // empty for a rest
  double beats = 1.0;
};

double beatsOf(const Context& cx, const std::string& path, const std::string& s) {
  double value = 0.0;
  const size_t slash = s.find('/');
  try {
    size_t used = 0;
    if (slash == std::string::npos) {
      value = std::stod(s, &used);
      if (used != s.size()) throw std::invalid_argument(s);
    } else {
      const double a = std::stod(s.substr(0, slash), &used);
      if (used != slash) throw std::invalid_argument(s);
      const std::string b = s.substr(slash + 1);
      const double d = std::stod(b, &used);
      if (used != b.size() || d <= 0.0) throw std::invalid_argument(s);
      value = a / d;
    }
  } catch (const std::exception&) {
    cx.fail(path, "\"" + s + "\" is not a length in beats");
  }
  if (!(value > 0.0 && value <= 64.0)) cx.fail(path, "a length must be above 0 and up to 64 beats");
  return value;
}

Step stepOf(const Context& cx, const std::string& path, const json& token) {
  if (!token.is_string()) cx.fail(path, "expected a string such as \"E5 1\"");
  const std::string s = token.get<std::string>();
  const size_t space = s.find(' ');
  const std::string pitch = s.substr(0, space);
  Step step;
  if (space != std::string::npos) step.beats = beatsOf(cx, path, s.substr(space + 1));
  if (pitch == "r") return step;
  size_t from = 0;
  while (true) {
    const size_t plus = pitch.find('+', from);
    step.midi.push_back(noteOrFail(cx, path, pitch.substr(from, plus - from)));
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  return step;
}

const Voice& instrumentOf(const Context& cx, const std::map<std::string, Voice>& instruments,
                          const json& part, const std::string& path) {
  const std::string name = text(cx, part, path, "instrument", nullptr);
  auto it = instruments.find(name);
  if (it == instruments.end())
    cx.fail(join(path, "instrument"), "unknown instrument \"" + name + "\"");
  return it->second;
}

// The song's chords, one per bar, and its length.
struct Form {
  std::vector<Chord> bars;  // one pass of the progression
  int repeat = 1;
  int beatsPerBar = 4;
  double songBeats() const { return double(bars.size()) * beatsPerBar * repeat; }
};

MusicPart melodyOf(const Context& cx, const json& j, const std::string& path, const Form& form,
                   const std::map<std::string, Voice>& instruments) {
  checkObject(cx, j, path, {"instrument", "notes", "legato", "level"});
  MusicPart part{"melody", instrumentOf(cx, instruments, j, path), {}};
  const double legato = number(cx, j, path, "legato", 0.9, 0.05, 1.0);
  const float level = float(number(cx, j, path, "level", 1.0, 0.0, 4.0));
  const json& notes = array(cx, j, path, "notes");
  std::vector<Step> steps;
  double total = 0.0;
  for (size_t i = 0; i < notes.size(); ++i) {
    steps.push_back(stepOf(cx, indexed(join(path, "notes"), i), notes[i]));
    total += steps.back().beats;
  }
  const double song = form.songBeats();
  const double passes = total > 0.0 ? song / total : 0.0;
  if (total <= 0.0 || std::fabs(passes - std::round(passes)) > 1e-6 || std::round(passes) < 1) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "the notes last %g beats, which do not go a whole number of times into the "
                  "song's %g (%zu bars of %d, repeat %d)",
                  total, song, form.bars.size(), form.beatsPerBar, form.repeat);
    cx.fail(join(path, "notes"), buf);
  }
  double beat = 0.0;
  for (int p = 0; p < int(std::round(passes)); ++p)
    for (const Step& s : steps) {
      for (int m : s.midi) part.notes.push_back({beat, s.beats * legato, m, level});
      beat += s.beats;
    }
  return part;
}

// Chord tones placed in one octave from the E of `octave` upwards: a close voicing that moves
// little from chord to chord.
std::vector<int> voiced(const Chord& c, int octave) {
  const int base = (octave + 1) * 12 + 4;
  std::vector<int> out;
  for (int iv : c.intervals) {
    const int pc = (c.root + iv) % 12;
    out.push_back(base + ((pc - 4 + 12) % 12));
  }
  std::sort(out.begin(), out.end());
  return out;
}

MusicPart harmonyOf(const Context& cx, const json& j, const std::string& path, const Form& form,
                    const std::map<std::string, Voice>& instruments) {
  checkObject(cx, j, path, {"instrument", "octave", "style", "step", "level"});
  MusicPart part{"harmony", instrumentOf(cx, instruments, j, path), {}};
  const int octave = int(number(cx, j, path, "octave", 4, 1, 7));
  const std::string style = text(cx, j, path, "style", "block");
  if (style != "block" && style != "arpeggio")
    cx.fail(join(path, "style"), "unknown style \"" + style + "\" (block, arpeggio)");
  const double step = number(cx, j, path, "step", 0.5, 0.125, 4.0);
  const float level = float(number(cx, j, path, "level", 1.0, 0.0, 4.0));
  double beat = 0.0;
  for (int r = 0; r < form.repeat; ++r)
    for (const Chord& c : form.bars) {
      const std::vector<int> tones = voiced(c, octave);
      if (style == "block") {
        for (int m : tones) part.notes.push_back({beat, form.beatsPerBar * 0.97, m, level});
      } else {
        int i = 0;
        for (double b = 0.0; b + 1e-9 < form.beatsPerBar; b += step, ++i) {
          const size_t n = tones.size() + 1;  // the chord, then its root an octave up
          const size_t k = size_t(i) % n;
          const int m = k < tones.size() ? tones[k] : tones[0] + 12;
          part.notes.push_back({beat + b, std::min(step, form.beatsPerBar - b) * 0.9, m, level});
        }
      }
      beat += form.beatsPerBar;
    }
  return part;
}

MusicPart bassOf(const Context& cx, const json& j, const std::string& path, const Form& form,
                 const std::map<std::string, Voice>& instruments) {
  checkObject(cx, j, path, {"instrument", "octave", "pattern", "legato", "level"});
  MusicPart part{"bass", instrumentOf(cx, instruments, j, path), {}};
  const int octave = int(number(cx, j, path, "octave", 2, 0, 5));
  const double legato = number(cx, j, path, "legato", 0.85, 0.05, 1.0);
  const float level = float(number(cx, j, path, "level", 1.0, 0.0, 4.0));
  // Pattern steps: a chord degree (1 root, 3 third, 5 fifth, 7 seventh, 8 root an octave up) or
  // "r", and a length in beats; the pattern fills one bar and repeats every bar.
  struct BassStep {
    int degree;
    double beats;
  };
  std::vector<BassStep> pattern;
  double total = 0.0;
  if (j.contains("pattern")) {
    const json& p = array(cx, j, path, "pattern");
    for (size_t i = 0; i < p.size(); ++i) {
      const std::string sp = indexed(join(path, "pattern"), i);
      if (!p[i].is_string()) cx.fail(sp, "expected a string such as \"1 1\" or \"5 0.5\"");
      const std::string s = p[i].get<std::string>();
      const size_t space = s.find(' ');
      const std::string deg = s.substr(0, space);
      const double beats = space == std::string::npos ? 1.0 : beatsOf(cx, sp, s.substr(space + 1));
      int degree = -1;
      if (deg == "r") degree = 0;
      if (deg == "1" || deg == "3" || deg == "5" || deg == "7" || deg == "8") degree = deg[0] - '0';
      if (degree < 0) cx.fail(sp, "unknown degree \"" + deg + "\" (1, 3, 5, 7, 8 or r)");
      pattern.push_back({degree, beats});
      total += beats;
    }
    if (std::fabs(total - form.beatsPerBar) > 1e-6)
      cx.fail(join(path, "pattern"),
              "the steps must fill one bar of " + std::to_string(form.beatsPerBar) + " beats");
  } else {
    pattern.push_back({1, double(form.beatsPerBar)});
  }
  double beat = 0.0;
  for (int r = 0; r < form.repeat; ++r)
    for (const Chord& c : form.bars) {
      const int root = (octave + 1) * 12 + c.root;
      double b = beat;
      for (const BassStep& s : pattern) {
        int m = -1;
        switch (s.degree) {
          case 1:
            m = root;
            break;
          case 3:
            m = root + c.intervals[1];
            break;
          case 5:
            m = root + c.intervals[2];
            break;
          case 7:
            m = root + (c.intervals.size() > 3 ? c.intervals[3] : 10);
            break;
          case 8:
            m = root + 12;
            break;
          default:
            break;
        }
        if (m >= 0) part.notes.push_back({b, s.beats * legato, m, level});
        b += s.beats;
      }
      beat += form.beatsPerBar;
    }
  return part;
}

MusicRecipe musicOf(const Context& cx, const json& j) {
  MusicRecipe m;
  m.tempo = requiredNumber(cx, j, "", "tempo", 20.0, 300.0);
  Form form;
  form.beatsPerBar = int(number(cx, j, "", "beatsPerBar", 4, 1, 16));
  m.beatsPerBar = form.beatsPerBar;
  form.repeat = int(number(cx, j, "", "repeat", 1, 1, 64));
  const std::string keyText = text(cx, j, "", "key", "C major");
  auto key = parseKey(keyText);
  if (!key)
    cx.fail("key", "unknown key \"" + keyText + "\" (for example \"G major\", \"E minor\")");
  const json& progression = array(cx, j, "", "progression");
  if (progression.empty()) cx.fail("progression", "needs at least one chord");
  for (size_t i = 0; i < progression.size(); ++i) {
    const std::string cp = indexed("progression", i);
    if (!progression[i].is_string()) cx.fail(cp, "expected a chord such as \"Am\" or \"IV\"");
    auto chord = parseChord(progression[i].get<std::string>(), *key);
    if (!chord) cx.fail(cp, "unknown chord \"" + progression[i].get<std::string>() + "\"");
    form.bars.push_back(*chord);
  }
  m.lengthBeats = form.songBeats();
  // The bank holds every clip in memory and makes them all at start-up: two minutes at most.
  if (const double seconds = m.lengthBeats * 60.0 / m.tempo; seconds > 120.0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "the song lasts %.1f s (%zu bars, repeat %d); 120 s at most",
                  seconds, form.bars.size(), form.repeat);
    cx.fail("progression", buf);
  }

  std::map<std::string, Voice> instruments;
  auto it = j.find("instruments");
  if (it == j.end()) cx.fail("", "missing \"instruments\"");
  if (!it->is_object()) cx.fail("instruments", "expected an object of named instruments");
  for (const auto& [name, spec] : it->items()) {
    const std::string ip = join("instruments", name);
    checkObject(cx, spec, ip, {SB_VOICE_KEYS});
    instruments[name] = voiceOf(cx, spec, ip);
  }

  if (auto mel = j.find("melody"); mel != j.end()) {
    if (mel->is_array()) {
      for (size_t i = 0; i < mel->size(); ++i)
        m.parts.push_back(melodyOf(cx, (*mel)[i], indexed("melody", i), form, instruments));
    } else {
      m.parts.push_back(melodyOf(cx, *mel, "melody", form, instruments));
    }
  }
  if (auto h = j.find("harmony"); h != j.end())
    m.parts.push_back(harmonyOf(cx, *h, "harmony", form, instruments));
  if (auto b = j.find("bass"); b != j.end())
    m.parts.push_back(bassOf(cx, *b, "bass", form, instruments));
  if (m.parts.empty()) cx.fail("", "needs a \"melody\", \"harmony\" or \"bass\"");
  return m;
}

// FNV-1a of the clip name: each clip's noise differs, and stays the same from run to run.
uint32_t seedOf(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return h ? h : 1u;
}

}  // namespace

// ---- Entry point ------------------------------------------------------------------------------

SoundRecipe parseRecipe(std::string_view textIn, const std::string& fileName) {
  Context cx{fileName};
  json j;
  try {
    j = json::parse(textIn);
  } catch (const json::parse_error& e) {
    // what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: …".
    std::string what = e.what();
    const size_t close = what.find("] ");
    cx.fail("", close == std::string::npos ? what : what.substr(close + 2));
  }
  checkObject(
      cx, j, "",
      {"kind", "sampleRate", "peak", "loop", "seed", "length", "layers", "tempo", "beatsPerBar",
       "key", "progression", "repeat", "instruments", "melody", "harmony", "bass"});
  SoundRecipe r;
  r.name = fileName.substr(0, fileName.rfind('.'));
  const std::string kind = text(cx, j, "", "kind", nullptr);
  const double rate = number(cx, j, "", "sampleRate", 22050, 8000, 48000);
  if (rate != 11025 && rate != 22050 && rate != 44100)
    cx.fail("sampleRate", "must be 11025, 22050 or 44100");
  r.sampleRate = int(rate);
  r.peak = float(number(cx, j, "", "peak", 0.8, 0.01, 1.0));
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
    r.body = musicOf(cx, j);
  } else {
    cx.fail("kind", "unknown kind \"" + kind + "\" (effect, music)");
  }
  return r;
}

}  // namespace sb
