#pragma once
// Small file helpers of the analytics service's own files in the save folder (analytics.jsonl,
// analytics.sent). Internal to FileAnalytics and AnalyticsUploader.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/regular_file.h"

namespace sb {

// The size of the regular file at `path` (not through a link), or -1.
int64_t fileSize(const std::string& path);

}  // namespace sb
