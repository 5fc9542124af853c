#pragma once
// openSaveStore: the store the game runs with, opened from its save directory with the policy for
// every way that can go wrong. The game always starts:
//   - no save yet: a fresh install;
//   - a damaged save (truncated, garbage, another program's file, a directory in its place): it is
//     moved aside as save.db.broken-<time>, never overwritten, one line says so, and the game
//     starts fresh;
//   - a save written by a newer version, or a directory that cannot be written: one line says
//     so and the game runs without saving (in memory);
//   - another running copy holds the save: an error (StoreError), since two copies writing one
//     save would lose progress.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/store/store.h"

namespace sb {

using StoreLog = std::function<void(const std::string& line)>;

// Opens dir/save.db. Throws StoreError only when another copy of the game holds it.
std::unique_ptr<Store> openSaveStore(const std::filesystem::path& dir, const StoreLog& log);

}  // namespace sb
