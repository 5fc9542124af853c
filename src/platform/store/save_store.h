#pragma once
// openSaveStore: the store the game runs with, opened from its save directory with the policy for
// every way that can go wrong. The game always starts, and says in one line what it did:
//   - no save yet: a fresh install, without a word;
//   - a save that opens cleanly: played with; a copy of it as it opened becomes the last good
//     copy, save.db.last-good;
//   - a damaged save (truncated, garbage, flipped bits SQLite's integrity check or the settings'
//     seal finds, another program's file, a directory in its place): moved aside as
//     save.db.broken-<time>, never overwritten, and the game starts from the last good copy
//     when there is one that passes the same checks, else fresh;
//   - settings the game cannot have written in a save that passes the checks (a name that is not
//     text, a value neither a 32-bit integer nor text): skipped; the file as found is kept as
//     save.db.broken-<time> and they are taken out of the save;
//   - a write-ahead log left by a crash that SQLite can replay only in part: a copy is kept as
//     save.db-wal.broken-<time>, and the line says how many saves were lost;
//   - a save that can be read but not written (a read-only file or folder, a full disk): its
//     progress is played with, in memory, without saving;
//   - a save written by a newer version, or a directory that cannot be created: the game runs
//     without saving (in memory), from a fresh start;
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
