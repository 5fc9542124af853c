#pragma once
// Reads one sound recipe (JSON text) into a SoundRecipe, checking every value.
//
// A fault throws RecipeError whose message names the file and the place, in the form the scene
// loader uses: `horn.json: layers[0].notes[2]: unknown note "H9"`.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/audio/sound_recipe.h"

namespace sb {

class RecipeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses `text`, the content of the file `fileName` (e.g. "horn.json"); the clip is named after
// the file without its extension. Throws RecipeError on any fault.
SoundRecipe parseRecipe(std::string_view text, const std::string& fileName);

}  // namespace sb
