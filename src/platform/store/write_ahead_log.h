#pragma once
// Reading SQLite's write-ahead log by hand, for the two things SQLite does not tell: how much of a
// log left by an interrupted run it will replay (it stops without a word at the first frame whose
// checksum fails, and every save after that frame is gone), and the pages a save holds when its
// folder cannot be written (SQLite cannot open a log it may not write; the settings are read from
// a copy in memory instead).
//
// The log: a 32-byte header (magic, format, page size, checkpoint number, two salts, checksum),
// then frames of a 24-byte header (page number, database size in pages on a commit frame, else
// 0, the two salts, the running checksum) and one page. A frame counts when its salts are the
// header's and the running checksum, from the header's through every earlier frame, matches;
// replay ends at the last commit frame before the first frame that does not count. Frames of an
// earlier use of the same file (salts of an older checkpoint) are left over, not damage.

#include <cstdint>
#include <string>
#include <string_view>

namespace sb {

struct WalScan {
  bool hasHeader = false;    // at least 32 bytes
  bool headerValid = false;  // magic, format and checksum as SQLite writes them
  uint32_t pageSize = 0;
  int frames = 0;              // whole frames in the file
  int replayed = 0;            // frames SQLite replays (up to its last counted commit frame)
  int brokenAt = 0;            // 1-based number of the first frame that does not count; 0: none
  int lostCommits = 0;         // commit frames of this log after the break: saves replay drops
  uint32_t databasePages = 0;  // the database's size after the last replayed commit (0: none)

  // Saves that replay would drop: commit frames of this log that follow a broken frame (or a
  // broken header). A single broken frame at the very end cannot be told from a write a kill
  // interrupted, and is not counted.
  bool losesSaves() const { return lostCommits > 0; }
};

WalScan scanWriteAheadLog(std::string_view log);

// The same scan of the log at `path`, read a frame at a time (the memory of one frame, whatever
// the file's size); false with `why` when it cannot be read or is not a regular file.
bool scanWriteAheadLogFile(const std::string& path, WalScan& scan, std::string& why);

// The largest log the game can leave: it checkpoints every few saves (and before that every
// thousand pages), so a real log stays far below this; a larger file is not one of its logs.
inline constexpr uint64_t kLargestLogBytes = 16u << 20;

// Writes the pages of the replayed frames into `image` (a database file's bytes), as a
// checkpoint would, and sizes it to the last replayed commit. Nothing when no frame replays.
void applyWriteAheadLog(std::string_view log, const WalScan& scan, std::string& image);

}  // namespace sb
