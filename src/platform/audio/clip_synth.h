#pragma once
// Turns a checked SoundRecipe into an AudioClip: schedules every tone, mixes in float, makes loops
// seamless and scales the result to the recipe's peak.
//
// Loops: notes and hits that ring past the loop's end are added back onto its start (what a
// listener hears when it wraps); steady layers, which sound through the whole loop, are rendered
// a little longer and their end cross-faded into their start. Either way the last frame runs on
// into the first without a step. Deterministic: the same recipe gives the same samples.

#include <atomic>

#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_recipe.h"

namespace sb {

// Synthesises the clip; allocates the clip's buffers and nothing per sample.
AudioClip synthesize(const SoundRecipe& recipe);
// The same clip's samples alone (mono), for a clip made beforehand with clipFrames() frames.
// When `cancel` turns true the synthesis of a music clip (up to ~50 ms) stops between notes and
// returns nothing, so that a quitting game does not wait for it.
std::vector<int16_t> synthesizeSamples(const SoundRecipe& recipe,
                                       const std::atomic<bool>* cancel = nullptr);

// The number of frames synthesize() makes for `recipe`, without making them (microseconds
// instead of milliseconds): a clip's length is known before its samples are.
size_t clipFrames(const SoundRecipe& recipe);

}  // namespace sb
