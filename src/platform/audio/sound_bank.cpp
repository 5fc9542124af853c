// The sound bank: recipe files in, clips out. See sound_bank.h.

#include "platform/audio/sound_bank.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/audio/clip_synth.h"
#include "platform/audio/recipe_parser.h"
#include "platform/core/worker_threads.h"

namespace sb {

// The background synthesis: the recipes still to make, and their clips (owned by the bank, which
// outlives the thread: its destructor joins it).
struct SoundBank::Worker {
  std::vector<std::pair<AudioClip*, SoundRecipe>> jobs;
  size_t nextSlice = 0;  // without threads: the next job synthesizeSlice() makes
  std::atomic<bool> cancel{false};
  std::thread thread;
};

SoundBank::SoundBank() = default;
SoundBank::SoundBank(SoundBank&&) noexcept = default;

SoundBank::~SoundBank() {
  if (worker_ && worker_->thread.joinable()) {
    worker_->cancel = true;
    worker_->thread.join();
  }
}

void SoundBank::waitUntilReady() {
  if (worker_ && worker_->thread.joinable()) worker_->thread.join();
  while (synthesizeSlice()) {
  }
}

bool SoundBank::synthesizeSlice() {
  if (!worker_ || worker_->thread.joinable() || worker_->nextSlice >= worker_->jobs.size())
    return false;
  auto& [clip, recipe] = worker_->jobs[worker_->nextSlice++];
  clip->fill(synthesizeSamples(recipe));
  return true;
}

namespace {

// The recipe files of `dir`, in name order; a fault goes to `errors`.
std::vector<std::filesystem::path> recipeFiles(const std::string& dir,
                                               std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    errors.push_back(dir + ": no such directory of sound recipes");
    return files;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  if (ec) errors.push_back(dir + ": " + ec.message());
  std::sort(files.begin(), files.end());
  return files;
}

// The recipe in `file`, or none with the fault in `errors`.
std::optional<SoundRecipe> readRecipe(const std::filesystem::path& file,
                                      std::vector<std::string>& errors) {
  const std::string name = file.filename().string();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    errors.push_back(name + ": cannot be read");
    return std::nullopt;
  }
  try {
    return parseRecipe(text.str(), name);
  } catch (const RecipeError& e) {
    errors.push_back(e.what());
    return std::nullopt;
  }
}

}  // namespace

size_t SoundBank::loadDirectory(const std::string& dir, std::vector<std::string>& errors,
                                Synthesis when) {
  size_t added = 0;
  std::vector<std::pair<AudioClip*, SoundRecipe>> jobs;
  for (const std::filesystem::path& file : recipeFiles(dir, errors)) {
    std::optional<SoundRecipe> recipe = readRecipe(file, errors);
    if (!recipe) continue;
    if (find(recipe->name)) {
      errors.push_back(file.filename().string() + ": a clip named \"" + recipe->name +
                       "\" is already in the bank");
      continue;
    }
    if (when == Synthesis::Now) {
      clips_.push_back(std::make_unique<AudioClip>(synthesize(*recipe)));
    } else {
      clips_.push_back(std::make_unique<AudioClip>(recipe->name, recipe->sampleRate, 1,
                                                   clipFrames(*recipe), recipe->loop));
      if (when == Synthesis::Background) jobs.emplace_back(clips_.back().get(), std::move(*recipe));
    }
    ++added;
  }
  startSynthesis(std::move(jobs));
  return added;
}

size_t SoundBank::listDirectory(const std::string& dir, std::vector<std::string>& errors) {
  size_t added = 0;
  for (const std::filesystem::path& file : recipeFiles(dir, errors)) {
    // A recipe's clip is named after its file (recipe_parser.h).
    const std::string name = file.stem().string();
    if (find(name)) continue;
    clips_.push_back(std::make_unique<AudioClip>(name));
    listed_.emplace_back(clips_.back().get(), file.string());
    ++added;
  }
  return added;
}

void SoundBank::readListed(std::vector<std::string>& errors, Synthesis when) {
  std::vector<std::pair<AudioClip*, SoundRecipe>> jobs;
  for (auto& [clip, file] : listed_) {
    std::optional<SoundRecipe> recipe = readRecipe(file, errors);
    if (!recipe) {
      clip->describe(0, 1, 0, false);  // named in scenes already: it stays, and plays nothing
      continue;
    }
    clip->describe(recipe->sampleRate, 1, clipFrames(*recipe), recipe->loop);
    if (when == Synthesis::Now)
      clip->fill(synthesizeSamples(*recipe));
    else if (when == Synthesis::Background)
      jobs.emplace_back(clip, std::move(*recipe));
  }
  listed_.clear();
  startSynthesis(std::move(jobs));
}

void SoundBank::startSynthesis(std::vector<std::pair<AudioClip*, SoundRecipe>> jobs) {
  if (!jobs.empty() && !worker_) {
    // Synthesis is the bulk of start-up (bench_audio measures it); the first frame need not
    // wait for it. A sound started before its samples are made plays silently for its length.
    worker_ = std::make_unique<Worker>();
    worker_->jobs = std::move(jobs);
    Worker* w = worker_.get();
    if (!kWorkerThreads) return;  // made by synthesizeSlice(), a clip a frame
    w->thread = std::thread([w] {
      for (auto& [clip, recipe] : w->jobs) {
        if (w->cancel.load()) return;
        std::vector<int16_t> samples = synthesizeSamples(recipe, &w->cancel);
        if (w->cancel.load()) return;  // cut short: the clip stays silent (the bank is going)
        clip->fill(std::move(samples));
      }
    });
  } else {
    for (auto& [clip, recipe] : jobs) clip->fill(synthesizeSamples(recipe));
  }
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
