#pragma once
// The pieces every sound recipe reader shares: where a fault is (file and place), checked reads
// of numbers, strings and arrays, note names, and voices (the oscillator, envelope and filters
// of an effect layer or an instrument). Internal to the audio module's recipe readers.

#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/sound_recipe.h"

namespace sb::recipe {

using nlohmann::json;

// The file being read and the way to report a fault in it.
struct Context {
  std::string file;

  // Throws RecipeError "FILE: PATH: message" (or "FILE: message" at the top level).
  [[noreturn]] void fail(const std::string& path, const std::string& message) const;
};

// "layers[0]" + "envelope" → "layers[0].envelope"; "notes" + 2 → "notes[2]".
std::string join(const std::string& path, const std::string& key);
std::string indexed(const std::string& path, size_t i);

// Checks that `j` is an object whose keys are all in `allowed` ("comment" is always allowed, so
// designers can leave notes in a file).
void checkObject(const Context& cx, const json& j, const std::string& path,
                 std::initializer_list<const char*> allowed);
// A number in [lo, hi] under `key`, or `fallback` when the key is absent.
double number(const Context& cx, const json& obj, const std::string& path, const char* key,
              double fallback, double lo, double hi);
// A required number in [lo, hi].
double requiredNumber(const Context& cx, const json& obj, const std::string& path, const char* key,
                      double lo, double hi);
bool boolean(const Context& cx, const json& obj, const std::string& path, const char* key,
             bool fallback);
// A string under `key`; required when `fallback` is null.
std::string text(const Context& cx, const json& obj, const std::string& path, const char* key,
                 const char* fallback);
// A required array under `key`.
const json& array(const Context& cx, const json& obj, const std::string& path, const char* key);
// The MIDI number of a note name, or a fault at `path`.
int noteOrFail(const Context& cx, const std::string& path, const std::string& name);

// The voice keys shared by effect layers and instruments, for checkObject lists.
#define SB_VOICE_KEYS \
  "wave", "width", "unison", "detune", "envelope", "lowpass", "highpass", "vibrato", "gain"

// Reads the voice keys of `j`; the caller has checked which keys are allowed.
Voice voiceOf(const Context& cx, const json& j, const std::string& path);

}  // namespace sb::recipe
