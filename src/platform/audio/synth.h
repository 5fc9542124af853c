#pragma once
// The synthesiser's one primitive: add a tone, played by a Voice, into a float buffer.
//
// Everything the sound bank makes is a sum of such tones. Tight loops, no allocation: the caller
// owns the buffer, and one tone costs a few nanoseconds per frame and unison copy.

#include <cstddef>
#include <cstdint>

#include "platform/audio/sound_recipe.h"

namespace sb {

// One note of a voice: when its gate opens and closes, its pitch and level, and the per-note
// modulations an effect layer can ask for.
struct Tone {
  double startFrame = 0.0;  // first frame of the attack
  double gateFrames = 0.0;  // frames the gate stays open; the release follows
  float freqHz = 440.0f;    // ignored by noise
  float level = 1.0f;
  float bendCents = 0.0f;  // starts this far off pitch, glides to pitch over bendFrames
  float bendFrames = 0.0f;
  float sweepHz = 0.0f;  // > 0: the low-pass cutoff glides to this over the gate
  uint32_t seed = 1;     // noise and unison phases
};

// Frames from the tone's start to the end of its release.
double toneFrames(const Voice& voice, const Tone& tone, int sampleRate);

// Adds the tone into out[0, frames); what falls outside is dropped. The first frame of the attack
// is silent (level 0), so a tone never starts with a step.
void addTone(const Voice& voice, const Tone& tone, int sampleRate, float* out, size_t frames);

}  // namespace sb
