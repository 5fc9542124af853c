#pragma once
// SoundBank: every clip of the game, synthesised at start-up from the recipes in assets/sounds/
// (one JSON file per clip, named after the clip). No recorded files.
//
// Owns its clips; a clip's address stays the same for the bank's life, so components and scene
// fields hold plain pointers. Loading allocates; lookups do not. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace sb {

class SoundBank {
 public:
  // Reads and synthesises every *.json in `dir`, in name order. A faulty recipe is reported in
  // `errors` (one line each, "FILE: PLACE: message") and skipped; the others still load.
  // Returns the number of clips added.
  size_t loadDirectory(const std::string& dir, std::vector<std::string>& errors);

  // Parses and synthesises one recipe given as text, as if read from `fileName` ("horn.json").
  // False with the fault in `error` when it is faulty or its clip name is taken; the bank keeps
  // what it had.
  bool addRecipe(std::string_view text, const std::string& fileName, std::string& error);

  // The clip of that name, or null.
  const AudioClip* find(std::string_view name) const;
  const std::vector<std::unique_ptr<AudioClip>>& clips() const { return clips_; }

 private:
  std::vector<std::unique_ptr<AudioClip>> clips_;
};

}  // namespace sb
