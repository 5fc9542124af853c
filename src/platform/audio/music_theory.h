#pragma once
// Note names, keys and chord symbols for sound recipes: the little music theory a designer writes
// tunes in. Pure functions, no state. Pitches are MIDI note numbers (60 = C4, 69 = A4 = 440 Hz).

#include <optional>
#include <string_view>
#include <vector>

namespace sb {

// A key: its tonic's pitch class (0 = C … 11 = B) and whether it is minor (natural minor scale).
struct MusicKey {
  int tonic = 0;
  bool minor = false;
};

// A chord: root pitch class and the intervals above the root in semitones (root 0 first).
struct Chord {
  int root = 0;
  std::vector<int> intervals;
};

// "C4", "F#3", "Bb5" → MIDI number; nullopt for anything else ("H9", "C", "C#10").
std::optional<int> parseNoteName(std::string_view name);

// "C major", "F# minor", "Bb major" → key; nullopt when not of that form.
std::optional<MusicKey> parseKey(std::string_view text);

// A chord symbol ("C", "Am", "G7", "Fmaj7", "Bdim", "Dsus4", "Eaug", "A6", "Dm7") or a Roman
// numeral degree of `key` ("I", "vi", "V7", "ii7", "viio", "bVII"). Upper-case numerals are major,
// lower-case minor; nullopt for anything else.
std::optional<Chord> parseChord(std::string_view symbol, const MusicKey& key);

// Frequency in Hz of a (possibly fractional) MIDI number, equal temperament at A4 = 440 Hz.
double midiToHz(double midi);

}  // namespace sb
