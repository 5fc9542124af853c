#include "platform/store/write_ahead_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/regular_file.h"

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

// The scan, fed the header and then one whole frame at a time, so that a log is read in the
// memory of one frame whatever its size.
class Scanner {
 public:
  explicit Scanner(std::string_view header) {
    scan_.hasHeader = true;
    const uint32_t magic = bigEndian(header, 0);
    bigEndianWords_ = magic == kMagicBigEndian;
    scan_.pageSize = bigEndian(header, 8);
    headerSum_ = checksum(header.substr(0, 24), bigEndianWords_, {});
    storedHeaderSum_ = storedChecksum(header, 24);
    scan_.headerValid = (magic == kMagicLittleEndian || magic == kMagicBigEndian) &&
                        bigEndian(header, 4) == kFormat && validPageSize(scan_.pageSize) &&
                        headerSum_ == storedHeaderSum_;
    // With a broken header the page size may be the broken part; the usual one still finds the
    // frames of a log whose header alone was hit.
    pageSize_ = validPageSize(scan_.pageSize) ? scan_.pageSize : 4096;
    salt1_ = bigEndian(header, 16);
    salt2_ = bigEndian(header, 20);
    running_ = headerSum_;
    chainIntact_ = scan_.headerValid;
  }

  size_t frameSize() const { return kFrameHeaderSize + pageSize_; }

  void addFrame(std::string_view frame) {
    const int i = scan_.frames++;
    // A log whose header is hit still has its frames: their own salts say which belong together.
    if (i == 0 && !scan_.headerValid) {
      salt1_ = bigEndian(frame, 8);
      salt2_ = bigEndian(frame, 12);
    }
    const bool ours = bigEndian(frame, 8) == salt1_ && bigEndian(frame, 12) == salt2_;
    const bool commit = bigEndian(frame, 4) != 0;
    const Checksum stored = storedChecksum(frame, 16);
    const Checksum before = i == 0 ? storedHeaderSum_ : previousStored_;
    previousStored_ = stored;
    if (chainIntact_) {
      const Checksum sum = sumOf(frame, running_);
      if (ours && sum == stored) {
        running_ = sum;
        if (commit) {
          scan_.replayed = i + 1;
          scan_.databasePages = bigEndian(frame, 4);
        }
        return;
      }
      chainIntact_ = false;
      scan_.brokenAt = i + 1;
      // When only the stored checksum was hit, this is what it was: the next frame follows it.
      brokenSum_ = sum;
      return;
    }
    // Past the break: a later frame of this log that is whole in itself (its checksum follows
    // from the one stored in the frame before it) is a save that replay drops.
    const bool whole = sumOf(frame, before) == stored ||
                       (i == scan_.brokenAt && sumOf(frame, brokenSum_) == stored);
    if (ours && commit && whole) ++scan_.lostCommits;
  }

  const WalScan& result() const { return scan_; }

 private:
  Checksum sumOf(std::string_view frame, Checksum from) const {
    return checksum(frame.substr(kFrameHeaderSize, pageSize_), bigEndianWords_,
                    checksum(frame.substr(0, 8), bigEndianWords_, from));
  }

  WalScan scan_;
  bool bigEndianWords_ = false;
  uint32_t pageSize_ = 4096;
  uint32_t salt1_ = 0, salt2_ = 0;
  Checksum headerSum_, storedHeaderSum_, running_, previousStored_, brokenSum_;
  bool chainIntact_ = false;
};

bool readFully(int fd, char* into, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, into + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

WalScan scanWriteAheadLog(std::string_view log) {
  if (log.size() < kHeaderSize) return {};
  Scanner scanner(log.substr(0, kHeaderSize));
  const size_t frameSize = scanner.frameSize();
  for (size_t at = kHeaderSize; at + frameSize <= log.size(); at += frameSize)
    scanner.addFrame(log.substr(at, frameSize));
  return scanner.result();
}

bool scanWriteAheadLogFile(const std::string& path, WalScan& scan, std::string& why) {
  scan = {};
  const int fd = openOwnFile(path, O_RDONLY, why);
  if (fd < 0) return false;
  std::string buffer(kHeaderSize, '\0');
  size_t got = 0;
  bool ok = readFully(fd, buffer.data(), kHeaderSize, got);
  if (ok && got == kHeaderSize) {
    Scanner scanner(buffer);
    buffer.resize(scanner.frameSize());
    while ((ok = readFully(fd, buffer.data(), buffer.size(), got)) && got == buffer.size())
      scanner.addFrame(buffer);
    scan = scanner.result();
  }
  if (!ok) why = std::strerror(errno);
  ::close(fd);
  return ok;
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
