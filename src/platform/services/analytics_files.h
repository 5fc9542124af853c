#pragma once
// Small file helpers of the analytics service's own files in the save folder (analytics.jsonl,
// analytics.sent). Internal to FileAnalytics and AnalyticsUploader.

#include <cstdint>
#include <string>
#include <string_view>

namespace sb {

// Moves whatever stands at `path` (a link, a folder, a pipe) to the first free "<path>.aside-N",
// leaving the name free for a file of the game's own. The new name, or "" when it cannot be moved.
std::string setAside(const std::string& path);

// The size of the regular file at `path` (not through a link), or -1.
int64_t fileSize(const std::string& path);

// Writes all of `text` to `fd`; false on an error (errno says which).
bool writeWhole(int fd, std::string_view text);

}  // namespace sb
