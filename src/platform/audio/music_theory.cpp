// Note names, keys and chords for sound recipes; see music_theory.h.

#include "platform/audio/music_theory.h"

#include <cctype>
#include <cmath>
#include <string>

namespace sb {
namespace {

// Pitch class of a note letter, or -1.
int letterClass(char c) {
  // Semitones above C. Only capitals match, which leaves a small 'b' free to mean a flat.
  switch (c) {
    case 'C':
      return 0;
    case 'D':
      return 2;
    case 'E':
      return 4;
    case 'F':
      return 5;
    case 'G':
      return 7;
    case 'A':
      return 9;
    case 'B':
      return 11;
    default:
      return -1;
  }
}

// Reads a letter and accidentals from the front of `s`; returns the pitch class (not wrapped) and
// advances `s`, or returns nullopt.
std::optional<int> readPitchClass(std::string_view& s) {
  if (s.empty()) return std::nullopt;
  int pc = letterClass(s[0]);
  if (pc < 0) return std::nullopt;
  s.remove_prefix(1);
  // Accidentals add up, and the result may leave 0 to 11: "Cb" gives -1 and "B#" gives 12.
  // parseNoteName needs it so, to put Cb4 at 59, just below C4 at 60.
  while (!s.empty() && (s[0] == '#' || s[0] == 'b')) {
    pc += s[0] == '#' ? 1 : -1;
    s.remove_prefix(1);
  }
  return pc;
}

int wrap12(int pc) {
  // In C++ the remainder of a negative number is negative, hence the added 12: -1 becomes 11.
  return ((pc % 12) + 12) % 12;
}

// Intervals of a chord quality suffix; an empty optional for an unknown suffix.
std::optional<std::vector<int>> qualityIntervals(std::string_view q, bool minorBase) {
  // Used by the plain, "7" and "6" chords; the other suffixes fix their own intervals.
  const int third = minorBase ? 3 : 4;
  if (q.empty()) return std::vector<int>{0, third, 7};
  if (q == "7") return std::vector<int>{0, third, 7, 10};
  if (q == "maj7") return std::vector<int>{0, 4, 7, 11};
  if (q == "6") return std::vector<int>{0, third, 7, 9};
  if (q == "sus2") return std::vector<int>{0, 2, 7};
  if (q == "sus4") return std::vector<int>{0, 5, 7};
  if (q == "aug" || q == "+") return std::vector<int>{0, 4, 8};
  if (q == "dim" || q == "o") return std::vector<int>{0, 3, 6};
  return std::nullopt;
}

// Takes root, optional "m" and suffix in turn: "F#m7" gives root 6 with 0, 3, 7, 10.
std::optional<Chord> parseSymbol(std::string_view s) {
  std::optional<int> root = readPitchClass(s);
  if (!root) return std::nullopt;
  bool minor = false;
  // "m" but not "maj7": a minor chord.
  if (!s.empty() && s[0] == 'm' && s.substr(0, 3) != "maj") {
    minor = true;
    s.remove_prefix(1);
  }
  auto iv = qualityIntervals(s, minor);
  if (!iv) return std::nullopt;
  return Chord{wrap12(*root), *iv};
}

// Builds the chord on a degree of the key: "ii7" in G major is 7 + 2 = 9, an A, with a minor third
// because the numeral is in small letters. "bVII" in C major is 11 - 1 = 10.
std::optional<Chord> parseNumeral(std::string_view s, const MusicKey& key) {
  int shift = 0;
  while (!s.empty() && (s[0] == 'b' || s[0] == '#')) {
    shift += s[0] == '#' ? 1 : -1;
    s.remove_prefix(1);
  }
  // Longer numerals come before those they begin with; were "V" tried first, "VII" would leave
  // "II" as an unknown suffix. kDegree below runs in the same order.
  static constexpr const char* kNumerals[] = {"VII", "III", "VI", "IV", "II", "V", "I"};
  static constexpr int kDegree[] = {6, 2, 5, 3, 1, 4, 0};
  for (int i = 0; i < 7; ++i) {
    std::string upper = kNumerals[i];
    std::string lower = upper;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool isUpper = s.substr(0, upper.size()) == upper;
    const bool isLower = s.substr(0, lower.size()) == lower;
    if (!isUpper && !isLower) continue;
    std::string_view rest = s.substr(upper.size());
    static constexpr int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int kMinor[] = {0, 2, 3, 5, 7, 8, 10};
    const int step = (key.minor ? kMinor : kMajor)[kDegree[i]];
    auto iv = qualityIntervals(rest, isLower);
    // The first numeral that matches decides; a bad suffix does not lead to trying the others.
    if (!iv) return std::nullopt;
    return Chord{wrap12(key.tonic + step + shift), *iv};
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> parseNoteName(std::string_view name) {
  std::optional<int> pc = readPitchClass(name);
  if (!pc) return std::nullopt;
  bool negative = false;
  if (!name.empty() && name[0] == '-') {
    negative = true;
    name.remove_prefix(1);
  }
  // Exactly one digit must be left, so a missing octave or trailing text is refused.
  if (name.size() != 1 || !std::isdigit(static_cast<unsigned char>(name[0]))) return std::nullopt;
  const int octave = (name[0] - '0') * (negative ? -1 : 1);
  // C-1 is 0, A4 is 69 and G9 is 127, the top of the range checked next.
  const int midi = (octave + 1) * 12 + *pc;
  if (midi < 0 || midi > 127) return std::nullopt;
  return midi;
}

std::optional<MusicKey> parseKey(std::string_view text) {
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view tonic = text.substr(0, space);
  const std::string_view mode = text.substr(space + 1);
  std::optional<int> pc = readPitchClass(tonic);
  // readPitchClass removes what it reads, so anything left in `tonic` is not part of a note name.
  if (!pc || !tonic.empty()) return std::nullopt;
  if (mode != "major" && mode != "minor") return std::nullopt;
  return MusicKey{wrap12(*pc), mode == "minor"};
}

std::optional<Chord> parseChord(std::string_view symbol, const MusicKey& key) {
  if (symbol.empty()) return std::nullopt;
  // The two notations do not clash: symbols start with a capital A to G, numerals with I, V, their
  // small forms or an accidental.
  if (auto c = parseSymbol(symbol)) return c;
  return parseNumeral(symbol, key);
}

double midiToHz(double midi) {
  // Each 12 steps double the frequency: 69 gives 440 Hz and 81 gives 880 Hz.
  return 440.0 * std::exp2((midi - 69.0) / 12.0);
}

}  // namespace sb
