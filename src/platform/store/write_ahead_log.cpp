#include "platform/store/write_ahead_log.h"

#include <algorithm>

namespace sb {

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
constexpr uint32_t kMagicLittleEndian = 0x377f0682;  // checksums of little-endian words
constexpr uint32_t kMagicBigEndian = 0x377f0683;
constexpr uint32_t kFormat = 3007000;

uint32_t bigEndian(std::string_view bytes, size_t at) {
  const auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i]));
  };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

uint32_t littleEndian(std::string_view bytes, size_t at) {
  const auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i]));
  };
  return b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
}

struct Checksum {
  uint32_t s0 = 0;
  uint32_t s1 = 0;
  bool operator==(const Checksum&) const = default;
};

// SQLite's running checksum over `bytes` (a multiple of 8), continued from `sum`.
Checksum checksum(std::string_view bytes, bool bigEndianWords, Checksum sum) {
  for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    const uint32_t x0 = bigEndianWords ? bigEndian(bytes, at) : littleEndian(bytes, at);
    const uint32_t x1 = bigEndianWords ? bigEndian(bytes, at + 4) : littleEndian(bytes, at + 4);
    sum.s0 += x0 + sum.s1;
    sum.s1 += x1 + sum.s0;
  }
  return sum;
}

Checksum storedChecksum(std::string_view bytes, size_t at) {
  return {bigEndian(bytes, at), bigEndian(bytes, at + 4)};
}

bool validPageSize(uint32_t size) {
  return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

}  // namespace

WalScan scanWriteAheadLog(std::string_view log) {
  WalScan scan;
  if (log.size() < kHeaderSize) return scan;
  scan.hasHeader = true;
  const uint32_t magic = bigEndian(log, 0);
  const bool bigEndianWords = magic == kMagicBigEndian;
  scan.pageSize = bigEndian(log, 8);
  const Checksum headerSum = checksum(log.substr(0, 24), bigEndianWords, {});
  scan.headerValid = (magic == kMagicLittleEndian || magic == kMagicBigEndian) &&
                     bigEndian(log, 4) == kFormat && validPageSize(scan.pageSize) &&
                     headerSum == storedChecksum(log, 24);
  // With a broken header the page size may be the broken part; the usual one still finds the
  // frames of a log whose header alone was hit.
  const uint32_t pageSize = validPageSize(scan.pageSize) ? scan.pageSize : 4096;
  const size_t frameSize = kFrameHeaderSize + pageSize;
  scan.frames = static_cast<int>((log.size() - kHeaderSize) / frameSize);
  // A log whose header is hit still has its frames: their own salts say which belong together.
  const size_t saltsAt = scan.headerValid || scan.frames == 0 ? 16 : kHeaderSize + 8;
  const uint32_t salt1 = bigEndian(log, saltsAt), salt2 = bigEndian(log, saltsAt + 4);
  auto frameAt = [&](int i) { return kHeaderSize + static_cast<size_t>(i) * frameSize; };
  auto sumOf = [&](int i, Checksum from) {
    const size_t at = frameAt(i);
    return checksum(log.substr(at + kFrameHeaderSize, pageSize), bigEndianWords,
                    checksum(log.substr(at, 8), bigEndianWords, from));
  };

  Checksum running = headerSum;
  bool chainIntact = scan.headerValid;
  for (int i = 0; i < scan.frames; ++i) {
    const size_t at = frameAt(i);
    const bool ours = bigEndian(log, at + 8) == salt1 && bigEndian(log, at + 12) == salt2;
    const bool commit = bigEndian(log, at + 4) != 0;
    if (chainIntact) {
      const Checksum sum = sumOf(i, running);
      if (ours && sum == storedChecksum(log, at + 16)) {
        running = sum;
        if (commit) {
          scan.replayed = i + 1;
          scan.databasePages = bigEndian(log, at + 4);
        }
        continue;
      }
      chainIntact = false;
      scan.brokenAt = i + 1;
      continue;
    }
    // Past the break: a later frame of this log that is whole in itself (its checksum follows
    // from the one stored in the frame before it) is a save that replay drops.
    const Checksum before =
        i == 0 ? storedChecksum(log, 24) : storedChecksum(log, at - frameSize + 16);
    if (ours && commit && sumOf(i, before) == storedChecksum(log, at + 16)) ++scan.lostCommits;
  }
  return scan;
}

void applyWriteAheadLog(std::string_view log, const WalScan& scan, std::string& image) {
  if (scan.replayed == 0) return;
  const size_t frameSize = kFrameHeaderSize + scan.pageSize;
  for (int i = 0; i < scan.replayed; ++i) {
    const size_t at = kHeaderSize + static_cast<size_t>(i) * frameSize;
    const size_t page = bigEndian(log, at);
    const size_t offset = (page - 1) * scan.pageSize;
    if (image.size() < offset + scan.pageSize) image.resize(offset + scan.pageSize, '\0');
    std::copy_n(log.data() + at + kFrameHeaderSize, scan.pageSize, image.data() + offset);
  }
  image.resize(static_cast<size_t>(scan.databasePages) * scan.pageSize, '\0');
}

}  // namespace sb
