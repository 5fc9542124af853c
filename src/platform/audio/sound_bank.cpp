// The sound bank: recipe files in, clips out. See sound_bank.h.

#include "platform/audio/sound_bank.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/clip_synth.h"
#include "platform/audio/recipe_parser.h"

namespace sb {

size_t SoundBank::loadDirectory(const std::string& dir, std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    errors.push_back(dir + ": no such directory of sound recipes");
    return 0;
  }
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  if (ec) errors.push_back(dir + ": " + ec.message());
  std::sort(files.begin(), files.end());

  size_t added = 0;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      errors.push_back(name + ": cannot be read");
      continue;
    }
    std::string error;
    if (addRecipe(text.str(), name, error))
      ++added;
    else
      errors.push_back(error);
  }
  return added;
}

bool SoundBank::addRecipe(std::string_view text, const std::string& fileName, std::string& error) {
  try {
    SoundRecipe recipe = parseRecipe(text, fileName);
    if (find(recipe.name)) {
      error = fileName + ": a clip named \"" + recipe.name + "\" is already in the bank";
      return false;
    }
    clips_.push_back(std::make_unique<AudioClip>(synthesize(recipe)));
    return true;
  } catch (const RecipeError& e) {
    error = e.what();
    return false;
  }
}

const AudioClip* SoundBank::find(std::string_view name) const {
  for (const auto& c : clips_)
    if (c->name() == name) return c.get();
  return nullptr;
}

}  // namespace sb
