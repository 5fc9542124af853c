#pragma once
// Raw SQL on a save file, for the store tests that damage or inspect one.

#include <filesystem>
#include <string>

namespace sbtest {

// Runs SQL on a settings file through a connection of its own (no store may hold it); "" when it
// ran, else SQLite's message.
std::string runSql(const std::filesystem::path& file, const std::string& sql);

}  // namespace sbtest
