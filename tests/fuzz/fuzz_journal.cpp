// Fuzz target: a journal of a level run, through readJournal (what --replay and the race against
// a best run read). It is refused with "byte N: ..." (or both versions named), or read whole with
// a frame count that matches its records and steps a frame can have.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/replay/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  const auto journal = sb::readJournal(bytes, sb::journalBuildId(), error);
  if (!journal) {
    const bool named = error.rfind("byte ", 0) == 0 || error.rfind("a journal of ", 0) == 0;
    if (!named) {
      std::fprintf(stderr, "refused without the byte: %s\n", error.c_str());
      std::abort();
    }
    return 0;
  }
  uint64_t frames = 0;
  for (const auto& r : journal->records) {
    if (r.kind != sb::JournalRecord::Kind::Frames) continue;
    if (!(r.dt >= 0.0f && r.dt <= 0.25f) || r.count == 0) {
      std::fprintf(stderr, "a frame record no run has was accepted\n");
      std::abort();
    }
    frames += r.count;
  }
  if (frames != journal->frames) {
    std::fprintf(stderr, "the records hold %llu frames, the journal says %llu\n",
                 static_cast<unsigned long long>(frames),
                 static_cast<unsigned long long>(journal->frames));
    std::abort();
  }
  return 0;
}
