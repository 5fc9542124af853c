#pragma once
// SoundRecipe: what one recipe file in assets/sounds/ says, checked and expanded, ready for the
// synthesiser. Two kinds: an effect (layers of tones and noise, each with its envelope) and music
// (an arranged tune already expanded into timed notes per part). Units: seconds, Hz, cents.
// See assets/sounds/README.md for the file format.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sb {

enum class Wave { Sine, Triangle, Saw, Square, Pulse, Noise };

// Attack and decay after the gate opens, the sustain level while it stays open, then the release.
struct Envelope {
  float attack = 0.01f;   // seconds from silence to full level
  float decay = 0.0f;     // seconds from full level down to sustain
  float sustain = 1.0f;   // level 0..1
  float release = 0.05f;  // seconds from the level at gate-off to silence
};

// An instrument: an oscillator (with unison copies), an envelope and simple filters.
struct Voice {
  Wave wave = Wave::Sine;
  float pulseWidth = 0.5f;   // Pulse only: fraction of the cycle that is high
  int unison = 1;            // copies of the oscillator per note, spread by detuneCents
  float detuneCents = 0.0f;  // distance between the lowest and highest copy
  Envelope envelope;
  float lowpassHz = 0.0f;   // 0: off (two one-pole stages, 12 dB per octave)
  float highpassHz = 0.0f;  // 0: off (one pole)
  float vibratoHz = 0.0f;
  float vibratoCents = 0.0f;  // depth of the vibrato, either side
  float gain = 1.0f;
};

// One layer of an effect: a voice sounding one or more tones (a chord) over a stretch of the clip,
// or retriggered on a rhythm (hits).
struct EffectLayer {
  Voice voice;
  std::vector<float> freqs;  // Hz, one tone each; Noise ignores them (one noise voice)
  float start = 0.0f;        // gate opens (seconds)
  float end = -1.0f;         // gate closes; < 0: so the release ends with a one-shot clip
  float bendCents = 0.0f;    // tones start this far off pitch and glide to it over bendTime
  float bendTime = 0.0f;
  float sweepHz = 0.0f;     // > 0: the low-pass cutoff glides from lowpassHz to this over the gate
  float hitEvery = 0.0f;    // > 0: the layer is struck at each offset of `hits`, every period
  std::vector<float> hits;  // offsets within the period (seconds)
  std::vector<float> hitLevels;  // level of each hit (1 when absent)
};

struct EffectRecipe {
  float length = 1.0f;  // seconds
  std::vector<EffectLayer> layers;
};

struct MusicNote {
  double startBeat = 0.0;
  double beats = 1.0;  // how long the gate stays open, in beats
  int midi = 60;
  float level = 1.0f;
};

// One arranged line (melody, harmony or bass): a voice and its notes over the whole song.
struct MusicPart {
  std::string label;  // "melody", "harmony", "bass"
  Voice voice;
  std::vector<MusicNote> notes;
};

struct MusicRecipe {
  double tempo = 120.0;  // beats per minute
  int beatsPerBar = 4;
  double lengthBeats = 0.0;
  std::vector<MusicPart> parts;
};

struct SoundRecipe {
  std::string name;        // the clip name scene files use: the file name without ".json"
  int sampleRate = 22050;  // frames per second of the clip
  float peak = 0.8f;       // the clip is scaled so that its loudest sample sits at this level
  bool loop = false;       // made to loop seamlessly
  uint32_t seed = 1;       // noise seed, from the name unless the file gives one
  std::variant<EffectRecipe, MusicRecipe> body;
};

}  // namespace sb
