// Music recipes: a tune written as chords, melody notes and a bass pattern, expanded into notes.
// See assets/sounds/README.md for the format.

#include "platform/audio/music_recipe_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/audio/music_theory.h"

namespace sb::recipe {
namespace {

// "E5 1", "C5+E5 0.5", "r 2", "G4" (one beat), "A4 1/3": notes (or a rest) and a length in beats.
struct Step {
  std::vector<int> midi;  // empty for a rest
  double beats = 1.0;
};

// Reads a plain number or a fraction: "0.5" gives 0.5, "1/3" gives 0.333. The result is above 0
// and at most 64.
double beatsOf(const Context& cx, const std::string& path, const std::string& s) {
  double value = 0.0;
  const size_t slash = s.find('/');
  try {
    size_t used = 0;
    if (slash == std::string::npos) {
      value = std::stod(s, &used);
      // stod stops quietly at the first character it cannot use, so "1x" would pass as 1 without
      // this check. The throw joins stod's own errors in the catch below.
      if (used != s.size()) throw std::invalid_argument(s);
    } else {
      const double a = std::stod(s.substr(0, slash), &used);
      if (used != slash) throw std::invalid_argument(s);
      const std::string b = s.substr(slash + 1);
      const double d = std::stod(b, &used);
      // A zero divisor is refused here, before the division.
      if (used != b.size() || d <= 0.0) throw std::invalid_argument(s);
      value = a / d;
    }
  } catch (const std::exception&) {
    cx.fail(path, "\"" + s + "\" is not a length in beats");
  }
  // Written as a negated range so that NaN, which stod accepts as "nan" and which fails every
  // comparison, is refused too.
  if (!(value > 0.0 && value <= 64.0)) cx.fail(path, "a length must be above 0 and up to 64 beats");
  return value;
}

// Splits the token at its first space into pitches and a length: "C5+E5 0.5" gives two pitches
// sounding together for 0.5 beats.
Step stepOf(const Context& cx, const std::string& path, const json& token) {
  if (!token.is_string()) cx.fail(path, "expected a string such as \"E5 1\"");
  const std::string s = token.get<std::string>();
  const size_t space = s.find(' ');
  const std::string pitch = s.substr(0, space);
  Step step;
  if (space != std::string::npos) step.beats = beatsOf(cx, path, s.substr(space + 1));
  // A rest keeps its length but has no pitches, so melodyOf moves on in time without adding a
  // note.
  if (pitch == "r") return step;
  size_t from = 0;
  while (true) {
    const size_t plus = pitch.find('+', from);
    // For the last name `plus` is npos and the count is huge; substr cuts it at the end of the
    // string.
    step.midi.push_back(noteOrFail(cx, path, pitch.substr(from, plus - from)));
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  return step;
}

// The reference points into `instruments`, so it is good only as long as that map. The lookup
// relies on cx.fail not returning: past it, `it` would be the end iterator.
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
  // Four bars of 4 beats repeated twice give 32 beats. The melody must fill this length exactly,
  // and the harmony and bass loops cover it bar by bar.
  double songBeats() const { return double(bars.size()) * beatsPerBar * repeat; }
};

// Reads the tokens once, checks that they fit the song a whole number of times, then lays them
// down that often: 8 beats of notes in a 32-beat song are played four times.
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
  // An empty note list has a total of 0; it must not reach the division, and the next test reports
  // it.
  const double passes = total > 0.0 ? song / total : 0.0;
  // The tolerance is there because lengths such as 1/3 do not add up exactly. Notes of 12 beats in
  // a song of 16 give 1.33 passes and are refused.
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
      // Legato shortens only the sounding part: at 0.9 a one-beat note is held for 0.9 beats,
      // while the next still starts a full beat later.
      for (int m : s.midi) part.notes.push_back({beat, s.beats * legato, m, level});
      beat += s.beats;
    }
  return part;
}

// Chord tones placed in one octave from the E of `octave` upwards: a close voicing that moves
// little from chord to chord.
std::vector<int> voiced(const Chord& c, int octave) {
  // The E of the octave as a MIDI number: octave 4 gives 5 * 12 + 4 = 64.
  const int base = (octave + 1) * 12 + 4;
  std::vector<int> out;
  for (int iv : c.intervals) {
    const int pc = (c.root + iv) % 12;
    // Counts semitones up from E; adding 12 keeps the remainder from going negative for pitch
    // classes 0 to 3. C major in octave 4 has classes 0, 4 and 7, which become 72, 64 and 67.
    out.push_back(base + ((pc - 4 + 12) % 12));
  }
  // Sorted so that an arpeggio climbs and tones[0] is the lowest tone, whichever chord degree that
  // is.
  std::sort(out.begin(), out.end());
  return out;
}

// Walks the chords bar by bar for every repeat, and either holds each chord for its bar or breaks
// it into steps.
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
        // Slightly less than the bar, so a chord is let go before the next one starts: 3.88 of 4
        // beats.
        for (int m : tones) part.notes.push_back({beat, form.beatsPerBar * 0.97, m, level});
      } else {
        int i = 0;
        // The small margin stops rounding from adding a step at the very end of the bar. `i`
        // restarts with each bar, so every chord begins on its lowest tone.
        for (double b = 0.0; b + 1e-9 < form.beatsPerBar; b += step, ++i) {
          const size_t n = tones.size() + 1;  // the chord, then its root an octave up
          const size_t k = size_t(i) % n;
          // The extra tone is the lowest voiced one plus an octave: C major in octave 4 runs 64,
          // 67, 72, 76 and starts over.
          const int m = k < tones.size() ? tones[k] : tones[0] + 12;
          // The last step is cut at the bar line: with a step of 3 in a bar of 4, the second note
          // gets 1 beat, held for 0.9.
          part.notes.push_back({beat + b, std::min(step, form.beatsPerBar - b) * 0.9, m, level});
        }
      }
      beat += form.beatsPerBar;
    }
  return part;
}

// Reads one bar of degrees and lengths, then plays it against each chord in turn, so the same
// pattern follows the harmony.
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
    // 0 stands for a rest.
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
      // -1 means not recognised, which is kept apart from the 0 of a rest.
      int degree = -1;
      if (deg == "r") degree = 0;
      if (deg == "1" || deg == "3" || deg == "5" || deg == "7" || deg == "8") degree = deg[0] - '0';
      if (degree < 0) cx.fail(sp, "unknown degree \"" + deg + "\" (1, 3, 5, 7, 8 or r)");
      pattern.push_back({degree, beats});
      total += beats;
    }
    // An empty pattern fails here as well, its total being 0.
    if (std::fabs(total - form.beatsPerBar) > 1e-6)
      cx.fail(join(path, "pattern"),
              "the steps must fill one bar of " + std::to_string(form.beatsPerBar) + " beats");
  } else {
    // Without a pattern the root is held through the bar, shortened by legato.
    pattern.push_back({1, double(form.beatsPerBar)});
  }
  double beat = 0.0;
  for (int r = 0; r < form.repeat; ++r)
    for (const Chord& c : form.bars) {
      // Octave 2 with an A chord (root 9) gives 36 + 9 = 45.
      const int root = (octave + 1) * 12 + c.root;
      double b = beat;
      for (const BassStep& s : pattern) {
        int m = -1;
        switch (s.degree) {
          case 1:
            m = root;
            break;
          case 3:
            // Takes the chord's second interval whatever it is, so a sus4 chord gives its fourth.
            // parseChord's chords have at least three intervals, so indexes 1 and 2 exist.
            m = root + c.intervals[1];
            break;
          case 5:
            m = root + c.intervals[2];
            break;
          case 7:
            // A chord of three tones has no fourth interval; 10 semitones, a minor seventh, is
            // used instead.
            m = root + (c.intervals.size() > 3 ? c.intervals[3] : 10);
            break;
          case 8:
            m = root + 12;
            break;
          default:
            break;
        }
        // A rest leaves m at -1 and adds no note, but b still advances by its length.
        if (m >= 0) part.notes.push_back({b, s.beats * legato, m, level});
        b += s.beats;
      }
      // Steps by the exact bar length, so rounding in the pattern's lengths does not build up over
      // the song.
      beat += form.beatsPerBar;
    }
  return part;
}

}  // namespace

// The order matters: the key is needed to read numeral chords, the chords fix the song's length,
// and the lines need both that form and the instruments.
MusicRecipe parseMusic(const Context& cx, const json& j) {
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
  // Without chords the song would last 0 beats.
  if (progression.empty()) cx.fail("progression", "needs at least one chord");
  for (size_t i = 0; i < progression.size(); ++i) {
    const std::string cp = indexed("progression", i);
    if (!progression[i].is_string()) cx.fail(cp, "expected a chord such as \"Am\" or \"IV\"");
    auto chord = parseChord(progression[i].get<std::string>(), *key);
    if (!chord) cx.fail(cp, "unknown chord \"" + progression[i].get<std::string>() + "\"");
    form.bars.push_back(*chord);
  }
  // 32 beats at tempo 120 last 16 seconds.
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
  for (const auto& [name, voiceJson] : it->items()) {
    const std::string ip = join("instruments", name);
    checkObject(cx, voiceJson, ip, {SB_VOICE_KEYS});
    instruments[name] = voiceOf(cx, voiceJson, ip);
  }

  // Either one melody or an array of them; each becomes a part of its own and must fill the song
  // by itself.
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
  // An empty melody array adds no part, so it ends here too. The order of the parts also counts:
  // renderMusic mixes a part's index into its tones' seeds.
  if (m.parts.empty()) cx.fail("", "needs a \"melody\", \"harmony\" or \"bass\"");
  return m;
}

// FNV-1a of the clip name: each clip's noise differs, and stays the same from run to run.

}  // namespace sb::recipe
