#pragma once
// SoundBank: every clip of the game, synthesised at start-up from the recipes in assets/sounds/
// (one JSON file per clip, named after the clip). No recorded files.
//
// Owns its clips; a clip's address stays the same for the bank's life, so components and scene
// fields hold plain pointers. Loading allocates; lookups do not. Main thread only, except for the
// bank's own synthesis thread (Synthesis::Background), which only fills clips' samples.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_recipe.h"

namespace sb {

// When loadDirectory makes the clips' samples. Every clip's length is known at once either way.
enum class Synthesis {
  Now,         // before loadDirectory returns
  Background,  // on a worker thread, in name order; clips turn ready() one by one (where the
               // build has no threads, one clip each synthesizeSlice() call instead)
  Never,       // lengths only: the headless timeline needs nothing more
};

class SoundBank {
 public:
  SoundBank();
  SoundBank(SoundBank&&) noexcept;
  SoundBank& operator=(SoundBank&&) = delete;
  // Stops a background synthesis (a music clip half made is abandoned) and waits for it.
  ~SoundBank();

  // Reads every *.json in `dir`, in name order, and synthesises the clips as `when` says. A
  // faulty recipe is reported in `errors` (one line each, "FILE: PLACE: message") and skipped;
  // the others still load. Returns the number of clips added. At most one background synthesis
  // per bank.
  size_t loadDirectory(const std::string& dir, std::vector<std::string>& errors,
                       Synthesis when = Synthesis::Now);
  // loadDirectory() in two halves, so that reading the recipes can wait (a browser's bank waits
  // for the player's first gesture). listDirectory() makes a clip, known by name only, for every
  // *.json in `dir` that names no clip of the bank yet; readListed() reads their recipes and
  // describes them (AudioClip::describe), synthesising as `when` says. A faulty recipe is
  // reported in `errors` and its clip, which scenes may hold, stays without sound.
  size_t listDirectory(const std::string& dir, std::vector<std::string>& errors);
  void readListed(std::vector<std::string>& errors, Synthesis when);
  // True while clips made by listDirectory() wait for readListed().
  bool hasUnread() const { return !listed_.empty(); }
  // Waits until a background synthesis has made every clip (tests, tools).
  void waitUntilReady();
  // Without worker threads, makes the next clip of a background synthesis; false when there was
  // none to make. Called once a frame, so the first frame does not wait for the whole bank.
  bool synthesizeSlice();

  // Parses and synthesises one recipe given as text, as if read from `fileName` ("horn.json").
  // False with the fault in `error` when it is faulty or its clip name is taken; the bank keeps
  // what it had.
  bool addRecipe(std::string_view text, const std::string& fileName, std::string& error);

  // The clip of that name, or null.
  const AudioClip* find(std::string_view name) const;
  const std::vector<std::unique_ptr<AudioClip>>& clips() const { return clips_; }

 private:
  struct Worker;
  // Starts the synthesis of `jobs` on the worker (at most one per bank), else makes them now.
  void startSynthesis(std::vector<std::pair<AudioClip*, SoundRecipe>> jobs);

  std::vector<std::unique_ptr<AudioClip>> clips_;
  std::vector<std::pair<AudioClip*, std::string>> listed_;  // clips and their recipe files
  std::unique_ptr<Worker> worker_;
};

}  // namespace sb
