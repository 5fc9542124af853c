#pragma once
// The journal of a level run: everything that drove the world from the frame its level loaded to
// the frame it was left, so that the run plays again exactly (replay/journal_player.h).
//
// A compact binary file, little-endian:
//   header  "SBJR", format version (u16), build id, the game's fields (its run's name first,
//           then what else the game notes), the stored keys the level reads as they were when it
//           loaded, the world's clocks then, the size the touches refer to, the scene and how it
//           started;
//   records one tag byte each, in the order things happened: frames (a time step in whole
//           microseconds, an exact float, or a run of frames with the last step), pointer and key
//           events as the UI took them (in frame step 1 or between frames), the scripted
//           driver's exact slider values, a size change, a state digest every second of the run;
//   end     the frame count, the outcome line, a final digest, then a check sum of every byte
//           before it.
// Pointer positions are window pixels of the recorded size, kept as integers when they are
// whole: the replay lays its UI out for that size, so each touch lands where it landed.
//
// Reading checks every byte: a journal that is cut short, damaged or made up is refused with the
// byte at which it goes wrong, before anything of it is played.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/world.h"

namespace sb {

inline constexpr uint16_t kJournalFormat = 1;

// The time step of `us` whole microseconds, the same float in every build (one correctly rounded
// division): the windowed frames' steps, which a journal keeps in a byte or two.
inline float journalStep(uint32_t us) {
  return static_cast<float>(us) / 1e6f;
}

// The figures of the world's state that a replay compares every second: a hash of everything the
// game adds, and the lead figures (where the game's lead object is and how fast: JournalHooks::
// leadName names it) that a drift names.
class StateDigest {
 public:
  void lead(float x, float y, float z, float speed) {
    lead_[0] = x;
    lead_[1] = y;
    lead_[2] = z;
    lead_[3] = speed;
    add(x);
    add(y);
    add(z);
    add(speed);
  }
  void add(float v);
  void add(double v);
  void add(int32_t v);
  void add(bool v) { add(static_cast<int32_t>(v)); }
  void add(std::string_view s);

  uint64_t hash() const { return hash_; }
  const float* leadFigures() const { return lead_; }
  bool operator==(const StateDigest& o) const;

  // For reading one back from a journal.
  void restore(const float lead[4], uint64_t hash);

 private:
  void mix(const void* bytes, size_t n);
  uint64_t hash_ = 14695981039346656037ull;
  float lead_[4] = {0, 0, 0, 0};
};

struct JournalHeader {
  uint16_t format = kJournalFormat;
  std::string build;
  std::vector<std::pair<std::string, std::string>> fields;  // the game's own, in its order
  std::vector<std::pair<std::string, int32_t>> storedInts;
  std::vector<std::pair<std::string, std::string>> storedStrings;
  World::Clock clock;
  int inputWidth = 1280;
  int inputHeight = 720;
  std::string scene;
  bool startsThisFrame = true;

  void setField(std::string key, std::string value);
  // "" when absent.
  const std::string& field(std::string_view key) const;
};

// One record of a journal's body, as read back: 32 bytes, whatever its kind, so that a journal's
// records cost a few times its bytes at most. A key's name and a digest are kept beside the
// records (Journal::keys, Journal::digests), at `index`.
struct JournalRecord {
  enum class Kind : uint8_t {
    Frames,      // `count` frames of `dt` seconds each
    Pointer,     // `pointer` event; `inFrame` or between frames
    Key,         // the key event at `index`; `inFrame` or between frames
    DeliverNow,  // the events between frames so far reach the UI now
    ExactDrag,   // the scripted driver's exact value for a drag (pointer x, y, value)
    InputSize,   // the touches from here on refer to width × height
    Digest,      // the state (the digest at `index`) after the frames so far, at `second`
  };
  Kind kind = Kind::Frames;
  bool inFrame = true;
  union {
    uint32_t count = 0;  // Frames
    uint32_t second;     // Digest
    int32_t width;       // InputSize
  };
  union {
    float dt = 0.0f;  // Frames
    float value;      // ExactDrag
    int32_t height;   // InputSize
    uint32_t index;   // Key, Digest
  };
  PointerEvent pointer;  // Pointer, ExactDrag
  uint32_t offset = 0;   // where the record starts in the file
};

struct Journal {
  JournalHeader header;
  std::vector<JournalRecord> records;
  std::vector<KeyEvent> keys;        // the key records' events, in order
  std::vector<StateDigest> digests;  // the digest records' digests, in order
  uint64_t frames = 0;
  std::string outcome;
  StateDigest finalDigest;
  bool endedByLoad = true;  // the run's scene was left (else the game ended during it)
};

// Appends a journal's parts to a byte buffer. The body writers neither allocate (within the
// buffer's capacity) nor format text: they run in the driving frame.
class JournalWriter {
 public:
  explicit JournalWriter(std::vector<uint8_t>& out) : out_(out) {}
  // A new journal in the same buffer.
  void restart() { lastMicros_ = -1; }
  void header(const JournalHeader& h);
  void frame(float dt);          // one frame (a time step of whole microseconds is kept short)
  void runOfFrames(uint32_t n);  // n more frames with the last step
  void pointer(const PointerEvent& e, bool inFrame);
  void key(const KeyEvent& e, bool inFrame);
  void deliverNow();
  void exactDrag(int32_t pointer, float x, float y, float value);
  void inputSize(int width, int height);
  void digest(uint32_t second, const StateDigest& d);
  // The end record and the check sum.
  // `byLoad`: the run ended as its scene was left, in the last frame's step 7 (else the game
  // ended after the last frame).
  void end(uint64_t frames, std::string_view outcome, const StateDigest& last, bool byLoad);

 private:
  void u8(uint8_t v) { out_.push_back(v); }
  void varint(uint64_t v);
  void svarint(int64_t v);
  void f32(float v);
  void f64(double v);
  void u64(uint64_t v);
  void str(std::string_view s);
  std::vector<uint8_t>& out_;
  int64_t lastMicros_ = -1;  // the last step written in whole microseconds
};

// The most bytes a journal may hold: hours of windowed frames with their input (a level's run
// takes some 20 KB). A file beyond it is refused before it is read.
inline constexpr size_t kMaxJournalBytes = size_t{4} << 20;

// Reads a whole journal; nullopt with `error` = "byte N: what is wrong" (or, for another format
// or build, both versions named) when it cannot be played as it is. Every byte and the check sum
// are checked before anything of the body is kept, and no record is kept that its bytes do not
// hold: a made-up file costs little more than its own size.
std::optional<Journal> readJournal(std::span<const uint8_t> bytes, std::string_view build,
                                   std::string& error);
std::optional<Journal> readJournal(const std::vector<uint8_t>& bytes, std::string_view build,
                                   std::string& error);
// Reads the journal at `path`, opened as the game's own files are (core/regular_file.h: no link,
// no pipe, no device, at most kMaxJournalBytes): nullopt with `error` saying what is there or
// what is wrong; `notAFile` as for openOwnFile.
std::optional<Journal> readJournalFile(const std::string& path, std::string_view build,
                                       std::string& error, bool* notAFile = nullptr);

// The build a journal must come from to replay here: the game's version.
std::string journalBuildId();

// Seconds into the journal at which its run starts: the last digest at which the lead still
// stood where the first digest found it and at rest (the second before it first moves), so the
// wait before the start (a hint read, a lever not yet touched) is not the run's time. 0 when the
// lead moves from the first digest on or there are no digests; the journal's whole length when
// the lead never moves.
double runStartSeconds(const Journal& j);

}  // namespace sb
