#pragma once
// Reads the music kind of sound recipe: tempo, key, chord progression, instruments, and the
// melody, harmony and bass lines, expanded into timed notes over the whole song.

#include "platform/audio/recipe_reading.h"
#include "platform/audio/sound_recipe.h"

namespace sb::recipe {

// The music recipe in `j` (the file's top-level object); throws RecipeError on any fault.
MusicRecipe parseMusic(const Context& cx, const json& j);

}  // namespace sb::recipe
