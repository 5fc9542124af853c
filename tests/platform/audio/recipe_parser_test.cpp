// Sound recipes: note names, keys and chords, the expansion of a tune into notes, and the fault
// messages a designer sees (file, place, what is wrong).

#include <gtest/gtest.h>

#include "platform/audio/music_theory.h"
#include "platform/audio/recipe_parser.h"

namespace {

using sb::parseRecipe;
using sb::RecipeError;

// Follows a sound recipe from its smallest pieces upward: note names, chord symbols and keys, then
// whole tunes expanded into timed notes. Bad names give an empty optional at the lower level,
// while parseRecipe throws a RecipeError whose text leads with the file and usually the place in
// it. The fault tests mostly compare that text in full, so a change of wording in the parser has
// to be made here as well. Music cases start from the small song that tune() builds, so that each
// differs from a valid recipe in one spot.
TEST(MusicTheory, NoteNames) {
  // The number is 12 × (octave + 1) plus the semitone, so F#3 is 48 + 6 = 54. An accidental does
  // not move the octave: Cb4 is one below C4. G#9 would be 128 and C10 132, above the highest
  // note, 127. The whole string must match, hence the refused trailing space.
  struct Case {
    const char* name;
    int midi;  // -1: not a note
  } cases[] = {{"C4", 60}, {"A4", 69},  {"F#3", 54}, {"Bb5", 82}, {"Cb4", 59}, {"E#4", 65},
               {"C-1", 0}, {"G9", 127}, {"H9", -1},  {"C", -1},   {"c4", -1},  {"C10", -1},
               {"A#", -1}, {"", -1},    {"G#9", -1}, {"C4 ", -1}};
  for (const Case& c : cases) {
    auto midi = sb::parseNoteName(c.name);
    if (c.midi < 0)
      EXPECT_FALSE(midi.has_value()) << c.name;
    else
      EXPECT_EQ(midi.value_or(-1), c.midi) << c.name;
  }
  EXPECT_NEAR(sb::midiToHz(69), 440.0, 1e-9);
  // Twelve semitones below A4 halves its 440 Hz.
  EXPECT_NEAR(sb::midiToHz(57), 220.0, 1e-9);
}

TEST(MusicTheory, ChordSymbolsAndNumeralsInAKey) {
  // The first value is the tonic in semitones above C, the second is true for minor.
  const sb::MusicKey cMajor{0, false}, gMajor{7, false}, aMinor{9, true};
  // Letter symbols name their root outright, while numerals count from the key and wrap at 12: V7
  // in G is 7 + 7 = 14, so 2 (D), and III in A minor is 9 + 3 = 12, so 0 (C). The case of a
  // numeral picks major or minor. An unknown ending such as maj9 refuses the whole symbol rather
  // than falling back to the plain chord.
  struct Case {
    const char* symbol;
    sb::MusicKey key;
    int root;  // -1: not a chord
    std::vector<int> intervals;
  } cases[] = {
      {"C", cMajor, 0, {0, 4, 7}},
      {"Am", cMajor, 9, {0, 3, 7}},
      {"G7", cMajor, 7, {0, 4, 7, 10}},
      {"Fmaj7", cMajor, 5, {0, 4, 7, 11}},
      {"Dm7", cMajor, 2, {0, 3, 7, 10}},
      {"Bdim", cMajor, 11, {0, 3, 6}},
      {"Dsus4", cMajor, 2, {0, 5, 7}},
      {"Bb", cMajor, 10, {0, 4, 7}},
      {"vi", cMajor, 9, {0, 3, 7}},
      {"IV", cMajor, 5, {0, 4, 7}},
      {"V7", gMajor, 2, {0, 4, 7, 10}},
      {"ii7", gMajor, 9, {0, 3, 7, 10}},
      {"viio", cMajor, 11, {0, 3, 6}},
      {"bVII", cMajor, 10, {0, 4, 7}},
      {"i", aMinor, 9, {0, 3, 7}},
      {"III", aMinor, 0, {0, 4, 7}},
      {"VII", aMinor, 7, {0, 4, 7}},
      {"Xm", cMajor, -1, {}},
      {"Cmaj9", cMajor, -1, {}},
      {"VIII", cMajor, -1, {}},
      {"", cMajor, -1, {}},
  };
  for (const Case& c : cases) {
    auto chord = sb::parseChord(c.symbol, c.key);
    if (c.root < 0) {
      EXPECT_FALSE(chord.has_value()) << c.symbol;
      continue;
    }
    // ASSERT, because the next lines read through the optional; a failure ends the test with the
    // remaining cases unchecked.
    ASSERT_TRUE(chord.has_value()) << c.symbol;
    EXPECT_EQ(chord->root, c.root) << c.symbol;
    EXPECT_EQ(chord->intervals, c.intervals) << c.symbol;
  }
  EXPECT_EQ(sb::parseKey("F# minor")->tonic, 6);
  EXPECT_TRUE(sb::parseKey("F# minor")->minor);
  EXPECT_FALSE(sb::parseKey("H major").has_value());
  EXPECT_FALSE(sb::parseKey("C dorian").has_value());
}

// The smallest music recipe around a melody, harmony and bass given as JSON fragments.
std::string tune(const std::string& melodyNotes, const std::string& extra = "") {
  // The extra text lands after the bass, just before the last brace, so it must start with a comma
  // unless empty. It may repeat a key given above, in which case the later one counts, as the "C
  // lydian" case expects. Two chords make two bars, 8 beats in all, and the melody must fit into
  // that a whole number of times.
  return R"({"kind": "music", "tempo": 120, "key": "C major", "progression": ["C", "G"],
    "instruments": {"lead": {"wave": "square"}, "pad": {"wave": "saw"}, "bass": {}},
    "melody": {"instrument": "lead", "notes": [)" +
         melodyNotes + R"(]},
    "harmony": {"instrument": "pad", "octave": 4},
    "bass": {"instrument": "bass", "octave": 2, "pattern": ["1 2", "5 1", "8 1"]})" +
         extra + "}";
}

TEST(RecipeParser, TuneExpandsIntoMelodyHarmonyAndBass) {
  // Two bars of 4, played twice; the 4-beat melody repeats four times.
  sb::SoundRecipe r =
      parseRecipe(tune(R"("E5 1", "r 1", "C5+G5 2")", R"(, "repeat": 2)"), "tune.json");
  EXPECT_EQ(r.name, "tune");
  EXPECT_TRUE(r.loop);  // music loops unless told otherwise
  const auto& m = std::get<sb::MusicRecipe>(r.body);
  // 2 bars × 4 beats × 2 repeats.
  EXPECT_DOUBLE_EQ(m.lengthBeats, 16.0);
  // The parts are read by index below, in the fixed order melody, harmony, bass.
  ASSERT_EQ(m.parts.size(), 3u);

  const auto& melody = m.parts[0].notes;
  ASSERT_EQ(melody.size(), 12u);  // (E5, C5, G5) × 4; the rest sounds nothing
  EXPECT_EQ(melody[0].midi, 76);
  EXPECT_DOUBLE_EQ(melody[1].startBeat, 2.0);  // after the rest
  EXPECT_EQ(melody[1].midi, 72);
  EXPECT_DOUBLE_EQ(melody[2].startBeat, 2.0);  // a chord: both notes at once
  EXPECT_DOUBLE_EQ(melody[3].startBeat, 4.0);  // the second pass

  // Block harmony: the chord of each bar, close voiced.
  const auto& harmony = m.parts[1].notes;
  // Three chord notes in each of four bars.
  ASSERT_EQ(harmony.size(), 12u);
  std::vector<int> firstBar{harmony[0].midi, harmony[1].midi, harmony[2].midi};
  EXPECT_EQ(firstBar, (std::vector<int>{64, 67, 72}));  // E4 G4 C5: C major from E4 up
  EXPECT_DOUBLE_EQ(harmony[3].startBeat, 4.0);

  // Bass: root, fifth, octave of each bar's chord.
  const auto& bass = m.parts[2].notes;
  // Three pattern steps in each of four bars, timed from the bar's start.
  ASSERT_EQ(bass.size(), 12u);
  EXPECT_EQ(bass[0].midi, 36);  // C2
  EXPECT_EQ(bass[1].midi, 43);  // G2
  EXPECT_EQ(bass[2].midi, 48);  // C3
  // Degrees count up from the chord's root in octave 2, so this G is 36 + 7, the same note as the
  // fifth in the C bar.
  EXPECT_EQ(bass[3].midi, 43);  // the G bar's root
  EXPECT_DOUBLE_EQ(bass[1].startBeat, 2.0);
}

TEST(RecipeParser, FaultsNameTheFileAndThePlace) {
  // Ends inside the open layers array; each case adds its layers and closes both the array and the
  // object.
  const std::string effect = R"({"kind": "effect", "length": 1, "layers": [)";
  // Places count from 0, so the third note is notes[2]. Limits can depend on other values: "end"
  // may not pass the effect's length of 1, and a hit must come before "every", so 0.5 in 0.5 is
  // refused. A melody of 1 + 2 = 3 beats does not divide the song's 8.
  struct Case {
    const char* file;
    std::string text;
    std::string message;
  } cases[] = {
      {"horn.json", effect + R"({"wave": "saw", "notes": ["A4", "C5", "H9"]}]})",
       R"(horn.json: layers[0].notes[2]: unknown note "H9")"},
      {"a.json", effect + R"({"wave": "sine", "freqs": [440], "envelope": {"atack": 0.1}}]})",
       R"(a.json: layers[0].envelope: unknown key "atack")"},
      {"a.json", effect + R"({"wave": "sine", "freqs": [440]}, {"wave": "buzz"}]})",
       R"(a.json: layers[1].wave: unknown wave "buzz" (sine, triangle, saw, square, pulse, noise))"},
      {"a.json", effect + R"({"freqs": [440], "envelope": {"sustain": 1.5}}]})",
       "a.json: layers[0].envelope.sustain: 1.5 is out of range (0 to 1)"},
      {"a.json", effect + R"({"wave": "saw"}]})",
       R"(a.json: layers[0]: a tone layer needs "notes" or "freqs")"},
      {"a.json", effect + R"({"wave": "noise", "hits": {"every": 0.5, "at": [0, 0.5]}}]})",
       R"(a.json: layers[0].hits.at[1]: expected an offset from 0 up to "every")"},
      {"a.json", effect + R"({"wave": "noise", "end": 2}]})",
       "a.json: layers[0].end: 2 is out of range (0 to 1)"},
      {"a.json", R"({"length": 1, "layers": []})", R"(a.json: missing "kind")"},
      {"a.json", R"({"kind": "effect", "length": 1, "layers": [], "sampleRate": 16000})",
       "a.json: sampleRate: must be 11025, 22050 or 44100"},
      {"a.json", R"({"kind": "effect", "length": 1, "layers": [], "tempo": 90})",
       "a.json: tempo: belongs in a music recipe, not an effect"},
      {"a.json", R"({"kind": "song"})", R"(a.json: kind: unknown kind "song" (effect, music))"},
      {"a.json", R"(["not", "an", "object"])", "a.json: expected an object"},
      {"t.json", tune(R"("E5 1", "Q5 3")"), R"(t.json: melody.notes[1]: unknown note "Q5")"},
      {"t.json", tune(R"("E5 x")"), R"(t.json: melody.notes[0]: "x" is not a length in beats)"},
      {"t.json", tune(R"("E5 1", "r 2")"),
       "t.json: melody.notes: the notes last 3 beats, which do not go a whole number of times "
       "into the song's 8 (2 bars of 4, repeat 1)"},
      {"t.json", tune(R"("E5 4")", R"(, "key": "C lydian")"),
       R"(t.json: key: unknown key "C lydian" (for example "G major", "E minor"))"},
  };
  for (const Case& c : cases) {
    try {
      parseRecipe(c.text, c.file);
      // Reached only if nothing was thrown. It does not end the test, so the remaining cases still
      // run.
      ADD_FAILURE() << "no fault reported for " << c.text;
    } catch (const RecipeError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(RecipeParser, MusicFaultsInChordsInstrumentsAndPatterns) {
  // Each case swaps one piece of the valid song for a faulty one. The last stretches it to 2 × 4 ×
  // 64 = 512 beats, which at 120 a minute take 256 s.
  struct Case {
    std::string from, to, message;
  } cases[] = {
      {R"("progression": ["C", "G"])", R"("progression": ["C", "Gmaj9"])",
       R"(t.json: progression[1]: unknown chord "Gmaj9")"},
      {R"({"instrument": "pad")", R"({"instrument": "strings")",
       R"(t.json: harmony.instrument: unknown instrument "strings")"},
      {R"(["1 2", "5 1", "8 1"])", R"(["1 2", "5 1"])",
       "t.json: bass.pattern: the steps must fill one bar of 4 beats"},
      {R"(["1 2", "5 1", "8 1"])", R"(["1 2", "4 1", "8 1"])",
       R"(t.json: bass.pattern[1]: unknown degree "4" (1, 3, 5, 7, 8 or r))"},
      {R"("bass": {"wave")", R"("bass": {"wav")", R"(t.json: instruments.bass: unknown key "wav")"},
      {R"("tempo": 120)", R"("tempo": 120, "repeat": 64)",
       "t.json: progression: the song lasts 256.0 s (2 bars, repeat 64); 120 s at most"},
  };
  std::string base = tune(R"("E5 4")");
  // Gives the bass instrument a "wave" key for the misspelling case to spoil. The 10 is the length
  // of the text replaced, and the search finds the instrument rather than the bass part, whose
  // braces are not empty.
  base.replace(base.find(R"("bass": {})"), 10, R"("bass": {"wave": "sine"})");
  for (const Case& c : cases) {
    // A fresh copy each time, so faults do not pile up from case to case.
    std::string text = base;
    const size_t at = text.find(c.from);
    // Catches a case whose search text no longer occurs in tune(); replacing at npos would throw
    // instead.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    try {
      parseRecipe(text, "t.json");
      ADD_FAILURE() << "no fault reported for " << c.to;
    } catch (const RecipeError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(RecipeParser, BrokenJsonNamesTheFileAndLine) {
  try {
    // The value is missing on the third line, where the brace comes too early. Only the file at
    // the start and the line number are checked, not the wording between them.
    parseRecipe("{\n  \"kind\": \"effect\",\n  \"length\": }", "brake.json");
    ADD_FAILURE() << "no fault reported";
  } catch (const RecipeError& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("brake.json: ", 0), 0u) << what;
    EXPECT_NE(what.find("line 3"), std::string::npos) << what;
  }
}

}  // namespace
