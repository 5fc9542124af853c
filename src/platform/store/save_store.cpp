#include "platform/store/save_store.h"

#include <chrono>
#include <ctime>

#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store_error.h"

namespace sb {

namespace {

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves the damaged save (and its write-ahead log files) to a name no later run will open.
bool moveAside(const std::filesystem::path& file, std::filesystem::path& kept) {
  std::error_code ec;
  const std::string base = file.string() + ".broken-" + timestamp();
  kept = base;
  for (int n = 1; std::filesystem::exists(kept, ec); ++n) kept = base + "-" + std::to_string(n);
  std::filesystem::rename(file, kept, ec);
  if (ec) return false;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path side = file.string() + suffix;
    if (std::filesystem::exists(side, ec))
      std::filesystem::rename(side, kept.string() + suffix, ec);
  }
  return true;
}

}  // namespace

std::unique_ptr<Store> openSaveStore(const std::filesystem::path& dir, const StoreLog& log) {
  const std::filesystem::path file = dir / SqliteStore::kFileName;
  SqliteStore::WarningSink warn = [log](const std::string& line) { log("save: " + line); };
  try {
    return std::make_unique<SqliteStore>(file, warn);
  } catch (const StoreError& e) {
    switch (e.kind()) {
      case StoreError::Kind::InUse:
        throw;
      case StoreError::Kind::Newer:
      case StoreError::Kind::Unwritable:
        log(std::string("save: ") + e.what() + "; playing without saving");
        return std::make_unique<MemoryStore>();
      case StoreError::Kind::Damaged:
        break;
    }
    std::filesystem::path kept;
    if (!moveAside(file, kept)) {
      log(std::string("save: ") + e.what() + "; it cannot be moved aside, playing without saving");
      return std::make_unique<MemoryStore>();
    }
    log(std::string("save: ") + e.what() + "; kept as " + kept.filename().string() +
        ", starting fresh");
  }
  try {
    return std::make_unique<SqliteStore>(file, warn);
  } catch (const StoreError& e) {
    if (e.kind() == StoreError::Kind::InUse) throw;
    log(std::string("save: ") + e.what() + "; playing without saving");
    return std::make_unique<MemoryStore>();
  }
}

}  // namespace sb
