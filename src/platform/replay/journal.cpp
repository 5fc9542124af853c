/*
 * Turns a run into a compact byte journal and back. JournalWriter appends to one growing buffer:
 * the header first, then records led by a tag byte, then an end record whose check sum covers
 * every byte before it. Reader takes the same fields in the same order, so a change to one side
 * needs the same change on the other. Frame steps lean on earlier records (a run repeats the last
 * step, a delta adds to the last whole-microsecond one), so records make sense only from the
 * start. readJournal goes over the bytes twice, first to check and count, then to keep.
 */
#include "platform/replay/journal.h"

// The journal's format: writing (in the driving frame, without allocating) and checked reading.
// Sections (each under a "// --- NAME" banner):
//   StateDigest                   the state a replay must match every second
//   JournalHeader                 the run's fields, the build and the stored keys it found
//   Writing                       records appended in the frame, the end record and the seal
//   Reading                       the checks, record by record, with the byte of each fault
//   The run's start               when the lead first moves (the replay bar's clock)

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/regular_file.h"

namespace sb {

namespace {

// Record tags.
enum Tag : uint8_t {
  // Followed by a count: that many more frames with the step of the frame record before it.
  kRun = 0x01,
  kFrameMicros = 0x02,
  kFrameExact = 0x03,
  kFrameDelta = 0x04,    // whole microseconds, as a difference from the last such step
  // The low two bits hold the kind and bit 2 says between frames, so 0x10 to 0x12 and 0x14 to 0x16
  // are used here, and 0x18 to 0x1a and 0x1c to 0x1e below; endings of 3 in those bits are
  // refused.
  kPointerFloat = 0x10,  // + kind (0 down, 1 move, 2 up); + 4 between frames
  kPointerWhole = 0x18,  // the same, with whole-pixel positions
  kKey = 0x20,           // + 1 between frames
  kDeliverNow = 0x22,
  kExactDrag = 0x30,
  kInputSize = 0x38,
  kDigest = 0x40,
  kEnd = 0x7f,
};

constexpr char kMagic[4] = {'S', 'B', 'J', 'R'};
// Key names and digests therefore live in vectors of their own, and a record holds only an index
// into them.
static_assert(sizeof(JournalRecord) <= 32, "a record of a made-up journal must stay cheap");
// Bounds a journal of a real run stays far inside; a made-up one beyond them is refused rather
// than played for hours.
constexpr uint64_t kMaxFrames = 4'000'000;  // over 7 hours at 144 frames a second
// In seconds; a longer step makes the whole journal unreadable.
constexpr float kMaxStep = 0.25f;
// In bytes, for any one string; checked before the string is allocated.
constexpr size_t kMaxText = 4096;
// Applies to each of the header's three lists on its own.
constexpr uint64_t kMaxEntries = 512;
constexpr int kMaxSize = 16384;
// Only for positions stored as floats, on either side of zero; the whole-pixel form has its own
// bound of 65536.
constexpr float kMaxCoordinate = 100000.0f;

// 64-bit FNV-1a: xor the byte in, then multiply, wrapping modulo 2^64. It finds damage, and does
// not prove who wrote the journal.
uint64_t fnv(const uint8_t* p, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Writer and reader both convert through here, so a step the writer found to survive the trip
// comes back as the same float, bit for bit.
float microsToSeconds(uint32_t us) {
  return journalStep(us);
}

}  // namespace

// --- StateDigest -----------------------------------------------------------------------------

void StateDigest::mix(const void* bytes, size_t n) {
  // The same xor-then-multiply step as fnv, carried on from the current hash, so the order of the
  // add calls is part of the result: the same values added in another order give another digest.
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
}
void StateDigest::add(float v) {
  if (v == 0.0f) v = 0.0f;  // -0 and +0 are the same state
  mix(&v, sizeof v);
}
// As for float, -0 becomes +0 before its bytes are hashed, since the two compare equal but differ
// in the sign bit.
void StateDigest::add(double v) {
  if (v == 0.0) v = 0.0;
  mix(&v, sizeof v);
}
void StateDigest::add(int32_t v) {
  mix(&v, sizeof v);
}
void StateDigest::add(std::string_view s) {
  // The length goes in first so that neighbouring texts cannot run together: "ab" then "c" hashes
  // differently from "a" then "bc".
  const auto n = static_cast<uint32_t>(s.size());
  mix(&n, sizeof n);
  mix(s.data(), s.size());
}
// Only the hash decides; the four lead figures are carried along but not compared.
bool StateDigest::operator==(const StateDigest& o) const {
  return hash_ == o.hash_;
}
// Sets the digest to stored values without hashing anything, which is how a digest read from a
// journal is rebuilt.
void StateDigest::restore(const float lead[4], uint64_t hash) {
  std::memcpy(lead_, lead, sizeof lead_);
  hash_ = hash;
}

// --- JournalHeader ---------------------------------------------------------------------------

void JournalHeader::setField(std::string key, std::string value) {
  // A key already there keeps its place and gets the new value, so keys set through here stay
  // unique and are written in the order they were first set.
  for (auto& f : fields)
    if (f.first == key) {
      f.second = std::move(value);
      return;
    }
  fields.emplace_back(std::move(key), std::move(value));
}

// An absent key gives a reference to a shared empty string, so callers cannot tell it from a key
// with an empty value. A found value's reference lasts only until the fields change.
const std::string& JournalHeader::field(std::string_view key) const {
  static const std::string none;
  for (const auto& f : fields)
    if (f.first == key) return f.second;
  return none;
}

// readHeader compares this kind of text exactly, so a journal is tied to the version that wrote
// it.
std::string journalBuildId() {
  return "switchback " SB_VERSION;
}

// --- Writing ---------------------------------------------------------------------------------

void JournalWriter::varint(uint64_t v) {
  // Seven bits a byte, lowest first, with the top bit set while more follow. 300 (0x12c) gives
  // 0xac, then 2 is left and gives 0x02; anything below 128 takes one byte.
  while (v >= 0x80) {
    u8(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  u8(static_cast<uint8_t>(v));
}
void JournalWriter::svarint(int64_t v) {
  // Folds the sign into the lowest bit so that small negatives stay short: 3 becomes 6 and -3
  // becomes 5. Without it a negative number would take the full ten bytes.
  varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
void JournalWriter::f32(float v) {
  uint32_t b;
  // Copies the bits rather than converting, so the exact value survives; shifting them out low
  // byte first makes the file the same on machines of either byte order.
  std::memcpy(&b, &v, 4);
  for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(b >> (8 * i)));
}
void JournalWriter::u64(uint64_t v) {
  for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}
void JournalWriter::f64(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  u64(b);
}
void JournalWriter::str(std::string_view s) {
  // The length counts bytes, not characters, and no terminator is written. The reader refuses more
  // than kMaxText.
  varint(s.size());
  out_.insert(out_.end(), s.begin(), s.end());
}

// The order here is the order readHeader expects. The magic and format come first because they
// decide whether the rest can be read at all.
void JournalWriter::header(const JournalHeader& h) {
  out_.insert(out_.end(), kMagic, kMagic + 4);
  u8(static_cast<uint8_t>(h.format));
  u8(static_cast<uint8_t>(h.format >> 8));
  str(h.build);
  varint(h.fields.size());
  for (const auto& [k, v] : h.fields) {
    str(k);
    str(v);
  }
  varint(h.storedInts.size());
  for (const auto& [k, v] : h.storedInts) {
    str(k);
    svarint(v);
  }
  varint(h.storedStrings.size());
  for (const auto& [k, v] : h.storedStrings) {
    str(k);
    str(v);
  }
  // The clocks keep their full width, so that a replay starts from exactly the stored values.
  f64(h.clock.time);
  f64(h.clock.realTime);
  f64(h.clock.fixedAccumulator);
  f32(h.clock.timeScale);
  f32(h.clock.deltaTime);
  f32(h.clock.unscaledDeltaTime);
  varint(static_cast<uint64_t>(h.inputWidth));
  varint(static_cast<uint64_t>(h.inputHeight));
  str(h.scene);
  u8(h.startsThisFrame ? 1 : 0);
}

void JournalWriter::frame(float dt) {
  const double us = std::round(static_cast<double>(dt) * 1e6);
  // The range is tested before the cast, and a NaN fails it. The step is stored as microseconds
  // only if converting back gives the very same float; otherwise its four bytes are written, since
  // a rounded step would make a replay drift.
  if (us >= 0 && us < 1e7 && microsToSeconds(static_cast<uint32_t>(us)) == dt) {
    const auto whole = static_cast<int64_t>(us);
    if (lastMicros_ >= 0) {
      // Steps tend to be close to each other: 16000 then 16010 µs stores the second as +10, which
      // is one byte after the tag instead of three.
      u8(kFrameDelta);
      svarint(whole - lastMicros_);
    } else {
      u8(kFrameMicros);
      varint(static_cast<uint64_t>(whole));
    }
    lastMicros_ = whole;
  } else {
    // lastMicros_ stays as it was, and the reader leaves its own copy alone too, so the next delta
    // is still taken from the last whole-microsecond step.
    u8(kFrameExact);
    f32(dt);
  }
}

// Repeats the step of the last frame record n more times, so a frame must have been written before
// it and n must be at least 1; the reader refuses anything else.
void JournalWriter::runOfFrames(uint32_t n) {
  u8(kRun);
  varint(n);
}

void JournalWriter::pointer(const PointerEvent& e, bool inFrame) {
  const auto kind = static_cast<uint8_t>(e.kind) + (inFrame ? 0 : 4);
  // Whole pixels from 0 to 65535 go as varints, usually shorter than two floats. Negative,
  // fractional, larger and NaN positions fail the test and keep their exact bits.
  const bool whole = e.x >= 0 && e.y >= 0 && e.x < 65536 && e.y < 65536 && e.x == std::floor(e.x) &&
                     e.y == std::floor(e.y);
  u8(static_cast<uint8_t>((whole ? kPointerWhole : kPointerFloat) + kind));
  svarint(e.pointer);
  if (whole) {
    varint(static_cast<uint64_t>(e.x));
    varint(static_cast<uint64_t>(e.y));
  } else {
    f32(e.x);
    f32(e.y);
  }
}

void JournalWriter::key(const KeyEvent& e, bool inFrame) {
  u8(static_cast<uint8_t>(kKey + (inFrame ? 0 : 1)));
  u8(e.down ? 1 : 0);
  str(e.key);
}

void JournalWriter::deliverNow() {
  u8(kDeliverNow);
}

// The three figures are always written as exact floats, with no whole-pixel form.
void JournalWriter::exactDrag(int32_t pointer, float x, float y, float value) {
  u8(kExactDrag);
  svarint(pointer);
  f32(x);
  f32(y);
  f32(value);
}

void JournalWriter::inputSize(int width, int height) {
  u8(kInputSize);
  varint(static_cast<uint64_t>(width));
  varint(static_cast<uint64_t>(height));
}

// Each call needs a higher second than the one before; gaps are allowed, but a repeat or a step
// back makes the journal unreadable.
void JournalWriter::digest(uint32_t second, const StateDigest& d) {
  u8(kDigest);
  varint(second);
  for (int i = 0; i < 4; ++i) f32(d.leadFigures()[i]);
  u64(d.hash());
}

// Must be the last call. The frame count has to equal the single frames plus all the runs, since
// the reader adds them up itself and compares.
void JournalWriter::end(uint64_t frames, std::string_view outcome, const StateDigest& last,
                        bool byLoad) {
  u8(kEnd);
  varint(frames);
  u8(byLoad ? 1 : 0);
  str(outcome);
  for (int i = 0; i < 4; ++i) f32(last.leadFigures()[i]);
  u64(last.hash());
  // The sum is worked out before its own eight bytes are appended, so it covers everything from
  // the magic to the last digest.
  u64(fnv(out_.data(), out_.size()));
}

// --- Reading ---------------------------------------------------------------------------------

namespace {

// A cursor over the bytes whose first failure sticks: later reads return zero or empty and do not
// move. Callers can therefore read several fields in a row and check failed() once, before they
// rely on the values.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  size_t at() const { return at_; }
  bool done() const { return at_ >= b_.size(); }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  size_t errorAt() const { return errorAt_; }

  void fail(size_t where, std::string what) {
    // Only the first fault is kept, because those after it usually follow from it and would hide
    // the byte where things went wrong.
    if (!failed()) {
      error_ = std::move(what);
      errorAt_ = where;
    }
  }
  bool need(size_t n) {
    if (failed()) return false;
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + n could for a huge
    // n. The fault is placed at the end of the bytes, where the data ran out.
    if (b_.size() - at_ < n) {
      fail(b_.size(), "the journal ends in the middle of a record (cut short)");
      return false;
    }
    return true;
  }
  uint8_t u8() {
    if (!need(1)) return 0;
    return b_[at_++];
  }
  uint64_t varint() {
    const size_t start = at_;
    uint64_t v = 0;
    // At most ten bytes (shifts 0 to 63), so an endless chain of continuation bits stops here and
    // is reported at the number's first byte.
    for (int shift = 0; shift < 64; shift += 7) {
      if (!need(1)) return 0;
      const uint8_t byte = b_[at_++];
      v |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return v;
    }
    fail(start, "a number longer than any the game writes");
    return 0;
  }
  int64_t svarint() {
    const uint64_t v = varint();
    // Undoes the writer's folding: 5 gives 2 ^ -1 = -3, and 6 gives 3 ^ 0 = 3.
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  uint32_t u32le() {
    if (!need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b_[at_++]) << (8 * i);
    return v;
  }
  uint64_t u64() {
    if (!need(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b_[at_++]) << (8 * i);
    return v;
  }
  float f32() {
    const uint32_t b = u32le();
    float v;
    std::memcpy(&v, &b, 4);
    return v;
  }
  double f64() {
    const uint64_t b = u64();
    double v;
    std::memcpy(&v, &b, 8);
    return v;
  }
  std::string str() {
    const size_t start = at_;
    const uint64_t n = varint();
    if (failed()) return {};
    // The claimed length is checked against the limit and then against the bytes left before
    // anything is allocated, so a false length costs no memory.
    if (n > kMaxText) {
      fail(start,
           "a text of " + std::to_string(n) + " bytes (at most " + std::to_string(kMaxText) + ")");
      return {};
    }
    if (!need(n)) return {};
    std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return s;
  }
  // Returns 0 after any failure, so a loop over the result does not start.
  uint64_t count(const char* what) {
    const size_t start = at_;
    const uint64_t n = varint();
    if (n > kMaxEntries) fail(start, std::string("too many ") + what);
    return failed() ? 0 : n;
  }

 private:
  std::span<const uint8_t> b_;
  size_t at_ = 0;
  std::string error_;
  size_t errorAt_ = 0;
};

bool finite(float v) {
  return std::isfinite(v);
}

// On a failed read this fills the digest with zeros; the caller has to check the reader before
// using it.
void readDigest(Reader& r, StateDigest& d) {
  float lead[4];
  for (float& f : lead) f = r.f32();
  d.restore(lead, r.u64());
}

// Two ways to fail: damage goes to the reader with its byte, while a wrong format or build goes to
// `error` as a message of its own, because the file may be perfectly sound.
bool readHeader(Reader& r, std::string_view build, JournalHeader& h, std::string& error) {
  // An empty or very short file has already failed as cut short when the mismatch is seen, and
  // that first message stands.
  for (char c : kMagic)
    if (r.u8() != static_cast<uint8_t>(c)) {
      r.fail(0, "not a switchback journal");
      return false;
    }
  // Read in its own statement because the order in which the two sides of | are evaluated is not
  // fixed, and the low byte must come first.
  const uint8_t lo = r.u8();
  h.format = static_cast<uint16_t>(lo | (r.u8() << 8));
  if (r.failed()) return false;
  // Checked before anything else is read, since another format may lay out the rest differently.
  if (h.format != kJournalFormat) {
    error = "a journal of format " + std::to_string(h.format) + "; this build reads format " +
            std::to_string(kJournalFormat);
    return false;
  }
  const size_t buildAt = r.at();
  h.build = r.str();
  if (r.failed()) return false;
  if (h.build != build) {
    (void)buildAt;
    error = "a journal of " + (h.build.empty() ? std::string("an unnamed build") : h.build) +
            "; this is " + std::string(build);
    return false;
  }
  for (uint64_t i = 0, n = r.count("fields"); i < n && !r.failed(); ++i) {
    std::string k = r.str();
    h.fields.emplace_back(std::move(k), r.str());
  }
  for (uint64_t i = 0, n = r.count("stored numbers"); i < n && !r.failed(); ++i) {
    std::string k = r.str();
    const size_t at = r.at();
    // Read as 64 bits so that a value too large for an int32 is refused instead of being cut down
    // to a wrong one.
    const int64_t v = r.svarint();
    if (v < INT32_MIN || v > INT32_MAX) r.fail(at, "a stored number outside 32 bits");
    h.storedInts.emplace_back(std::move(k), static_cast<int32_t>(v));
  }
  for (uint64_t i = 0, n = r.count("stored texts"); i < n && !r.failed(); ++i) {
    std::string k = r.str();
    h.storedStrings.emplace_back(std::move(k), r.str());
  }
  // The test below is written as what must hold, then negated, so that a NaN, which fails every
  // comparison, is refused as well.
  const size_t clockAt = r.at();
  h.clock.time = r.f64();
  h.clock.realTime = r.f64();
  h.clock.fixedAccumulator = r.f64();
  h.clock.timeScale = r.f32();
  h.clock.deltaTime = r.f32();
  h.clock.unscaledDeltaTime = r.f32();
  if (!r.failed() &&
      !(std::isfinite(h.clock.time) && std::isfinite(h.clock.realTime) &&
        h.clock.fixedAccumulator >= 0 && h.clock.fixedAccumulator < 1 && h.clock.timeScale >= 0 &&
        h.clock.timeScale <= 100 && finite(h.clock.deltaTime) && finite(h.clock.unscaledDeltaTime)))
    r.fail(clockAt, "the clocks the level started with are not a clock's");
  const size_t sizeAt = r.at();
  h.inputWidth = static_cast<int>(r.varint());
  h.inputHeight = static_cast<int>(r.varint());
  if (!r.failed() && (h.inputWidth < 1 || h.inputWidth > kMaxSize || h.inputHeight < 1 ||
                      h.inputHeight > kMaxSize))
    r.fail(sizeAt, "a window size no window has");
  const size_t sceneAt = r.at();
  h.scene = r.str();
  if (!r.failed() && h.scene.empty()) r.fail(sceneAt, "no scene named");
  const size_t startsAt = r.at();
  const uint8_t starts = r.u8();
  if (starts > 1) r.fail(startsAt, "a flag that is neither 0 nor 1");
  h.startsThisFrame = starts == 1;
  return !r.failed();
}

bool readPointer(Reader& r, uint8_t tag, JournalRecord& rec) {
  // The tag alone gives form, timing and kind: 0x1d is whole-pixel with 5 left over, so between
  // frames (5 is not below 4) and kind 1, a move.
  const bool whole = tag >= kPointerWhole;
  const uint8_t kind = static_cast<uint8_t>(tag - (whole ? kPointerWhole : kPointerFloat));
  rec.kind = JournalRecord::Kind::Pointer;
  rec.inFrame = kind < 4;
  rec.pointer.kind = static_cast<PointerEvent::Kind>(kind % 4);
  const size_t at = r.at();
  const int64_t id = r.svarint();
  if (!r.failed() && (id < 0 || id > 1000)) r.fail(at, "a pointer id no device gives");
  rec.pointer.pointer = static_cast<int32_t>(id);
  const size_t posAt = r.at();
  if (whole) {
    const uint64_t x = r.varint(), y = r.varint();
    if (x >= 65536 || y >= 65536) r.fail(posAt, "a position outside any window");
    rec.pointer.x = static_cast<float>(x);
    rec.pointer.y = static_cast<float>(y);
  } else {
    rec.pointer.x = r.f32();
    rec.pointer.y = r.f32();
    if (!r.failed() &&
        !(finite(rec.pointer.x) && finite(rec.pointer.y) &&
          std::fabs(rec.pointer.x) < kMaxCoordinate && std::fabs(rec.pointer.y) < kMaxCoordinate))
      r.fail(posAt, "a position outside any window");
  }
  return !r.failed();
}

// The key event goes to `key`, not into the record; the caller stores it and sets the record's
// index.
bool readKey(Reader& r, uint8_t tag, JournalRecord& rec, KeyEvent& key) {
  rec.kind = JournalRecord::Kind::Key;
  rec.inFrame = tag == kKey;
  const size_t at = r.at();
  const uint8_t down = r.u8();
  if (down > 1) r.fail(at, "a key neither down nor up");
  key.down = down == 1;
  const size_t nameAt = r.at();
  key.key = r.str();
  if (r.failed()) return false;
  // 1 to 32 characters of printable ASCII, so an accepted name holds no control characters when it
  // is shown or logged.
  bool printable = !key.key.empty() && key.key.size() <= 32;
  for (char c : key.key) printable = printable && c >= 0x20 && c < 0x7f;
  if (!printable) r.fail(nameAt, "a key name no keyboard has");
  return !r.failed();
}

}  // namespace

namespace {

// One reading of a whole journal. With `keep` false nothing of its body is kept: the first
// reading checks every byte and the check sum, and counts the records, so that a damaged or
// made-up file costs no more than its bytes; the second keeps the records of a sound one.
struct BodyCounts {
  // These size the vectors for the second reading, and keys and digests also hand out each
  // record's index.
  size_t records = 0, keys = 0, digests = 0;
};

// Returns false with `error` set at the first fault. Header, outcome, final digest and frame total
// are filled in whatever `keep` is; only records, keys and digests depend on it.
bool readAll(std::span<const uint8_t> bytes, std::string_view build, bool keep, Journal& j,
             BodyCounts& counts, std::string& error) {
  Reader r(bytes);
  std::string versions;
  auto failed = [&] {
    // A format or build mismatch is shown without a byte position, as no byte is at fault.
    error = versions.empty() ? "byte " + std::to_string(r.errorAt()) + ": " + r.error() : versions;
    return false;
  };
  if (bytes.size() > kMaxJournalBytes) {
    error =
        "byte " + std::to_string(kMaxJournalBytes) + ": the journal goes on, longer than any run";
    return false;
  }
  if (!readHeader(r, build, j.header, versions)) return failed();
  bool haveStep = false;
  bool ended = false;
  int64_t lastMicros = -1;
  uint32_t lastSecond = 0;
  bool anyDigest = false;
  float lastDt = 0.0f;  // the step of the last frame record
  // The second reading is given the first one's counts; without this reset its indices would start
  // past the end of the vectors.
  counts = {};
  while (!ended) {
    const size_t at = r.at();
    if (r.done()) {
      r.fail(at, "the journal ends before its end record (cut short)");
      return failed();
    }
    const uint8_t tag = r.u8();
    JournalRecord rec;
    rec.offset = static_cast<uint32_t>(at);  // below kMaxJournalBytes
    if (tag == kRun) {
      const uint64_t n = r.varint();
      // A run borrows lastDt, which means nothing until a frame record has set it.
      if (!r.failed() && !haveStep) r.fail(at, "a run of frames before any frame");
      if (!r.failed() && (n == 0 || n > kMaxFrames)) r.fail(at, "a run of no or too many frames");
      if (r.failed()) return failed();
      // Runs extend the last frame record when it is a run of the same step.
      rec.kind = JournalRecord::Kind::Frames;
      rec.dt = lastDt;
      rec.count = static_cast<uint32_t>(n);
      j.frames += n;
    } else if (tag == kFrameMicros || tag == kFrameExact || tag == kFrameDelta) {
      const size_t stepAt = r.at();
      float dt;
      if (tag == kFrameMicros || tag == kFrameDelta) {
        int64_t us;
        if (tag == kFrameMicros) {
          // Clamped before the cast so that a huge number cannot turn negative; the clamped value
          // is just past the accepted range and is refused below.
          us = static_cast<int64_t>(std::min<uint64_t>(r.varint(), 10'000'000));
        } else {
          if (!r.failed() && lastMicros < 0)
            r.fail(at, "a step told from a step before it that is not there");
          us = lastMicros + r.svarint();
        }
        // -1 marks a step out of range, so the one check that follows covers all three forms of
        // frame record.
        dt = us >= 0 && us < 10'000'000 ? microsToSeconds(static_cast<uint32_t>(us)) : -1.0f;
        lastMicros = us;
      } else {
        dt = r.f32();
      }
      if (!r.failed() && !(finite(dt) && dt >= 0.0f && dt <= kMaxStep))
        r.fail(stepAt, "a frame's time step outside 0 to 0.25 s");
      if (r.failed()) return failed();
      rec.kind = JournalRecord::Kind::Frames;
      rec.dt = dt;
      lastDt = dt;
      rec.count = 1;
      haveStep = true;
      j.frames += 1;
    } else if ((tag >= kPointerFloat && tag < kPointerFloat + 8 && (tag & 3) != 3) ||
               (tag >= kPointerWhole && tag < kPointerWhole + 8 && (tag & 3) != 3)) {
      if (!readPointer(r, tag, rec)) return failed();
    } else if (tag == kKey || tag == kKey + 1) {
      KeyEvent key;
      if (!readKey(r, tag, rec, key)) return failed();
      // Counted even when the key is not kept, so an index means the same in both readings: the
      // key's place in j.keys.
      rec.index = static_cast<uint32_t>(counts.keys++);
      if (keep) j.keys.push_back(std::move(key));
    } else if (tag == kDeliverNow) {
      rec.kind = JournalRecord::Kind::DeliverNow;
    } else if (tag == kExactDrag) {
      rec.kind = JournalRecord::Kind::ExactDrag;
      const int64_t id = r.svarint();
      rec.pointer.pointer = static_cast<int32_t>(id);
      rec.pointer.x = r.f32();
      rec.pointer.y = r.f32();
      rec.value = r.f32();
      if (!r.failed() && !(id >= 0 && id <= 1000 && finite(rec.pointer.x) &&
                           finite(rec.pointer.y) && finite(rec.value)))
        r.fail(at, "a slider drag no driver scripts");
      if (r.failed()) return failed();
    } else if (tag == kInputSize) {
      rec.kind = JournalRecord::Kind::InputSize;
      rec.width = static_cast<int>(r.varint());
      rec.height = static_cast<int>(r.varint());
      if (!r.failed() &&
          (rec.width < 1 || rec.width > kMaxSize || rec.height < 1 || rec.height > kMaxSize))
        r.fail(at, "a window size no window has");
      if (r.failed()) return failed();
    } else if (tag == kDigest) {
      rec.kind = JournalRecord::Kind::Digest;
      const uint64_t s = r.varint();
      StateDigest digest;
      readDigest(r, digest);
      // Seconds must rise strictly, and the upper bound also makes the narrowing to 32 bits below
      // exact.
      if (!r.failed() && (s > kMaxFrames || (anyDigest && s <= lastSecond)))
        r.fail(at, "a digest out of the order of seconds");
      if (r.failed()) return failed();
      rec.second = static_cast<uint32_t>(s);
      rec.index = static_cast<uint32_t>(counts.digests++);
      if (keep) j.digests.push_back(digest);
      lastSecond = rec.second;
      anyDigest = true;
    } else if (tag == kEnd) {
      const uint64_t frames = r.varint();
      const size_t byLoadAt = r.at();
      const uint8_t byLoad = r.u8();
      if (!r.failed() && byLoad > 1) r.fail(byLoadAt, "a flag that is neither 0 nor 1");
      j.endedByLoad = byLoad == 1;
      j.outcome = r.str();
      readDigest(r, j.finalDigest);
      // A mismatch means frame records were lost or added, and gives a more telling message than
      // the check sum would.
      if (!r.failed() && frames != j.frames)
        r.fail(at, "the end record counts " + std::to_string(frames) + " frames, the journal " +
                       std::to_string(j.frames));
      if (r.failed()) return failed();
      // Taken just before the sum is read, so the hash covers exactly the bytes the writer hashed.
      const size_t sumAt = r.at();
      const uint64_t expected = fnv(bytes.data(), sumAt);
      const uint64_t sum = r.u64();
      if (r.failed()) return failed();
      if (sum != expected) {
        r.fail(sumAt, "the check sum does not match the bytes before it (the journal is damaged)");
        return failed();
      }
      if (!r.done()) {
        r.fail(r.at(), "bytes after the journal's end");
        return failed();
      }
      ended = true;
      // The end record is neither counted nor kept; its contents are already in the journal's own
      // fields.
      continue;
    } else {
      r.fail(at, "not a record (tag " + std::to_string(tag) + ")");
      return failed();
    }
    // Each run is bounded on its own, but many together could still pass the limit, so the total
    // is checked after every record.
    if (j.frames > kMaxFrames) {
      r.fail(at, "more frames than any run has");
      return failed();
    }
    ++counts.records;
    if (keep) j.records.push_back(rec);
  }
  return true;
}

}  // namespace

// Nothing is returned unless the whole journal passed, check sum included. The counts from the
// first reading let the second reserve exact room, so a file that claims much but is damaged
// allocates little.
std::optional<Journal> readJournal(std::span<const uint8_t> bytes, std::string_view build,
                                   std::string& error) {
  Journal checked;
  BodyCounts counts;
  if (!readAll(bytes, build, false, checked, counts, error)) return std::nullopt;
  Journal j;
  j.records.reserve(counts.records);
  j.keys.reserve(counts.keys);
  j.digests.reserve(counts.digests);
  if (!readAll(bytes, build, true, j, counts, error)) return std::nullopt;
  return j;
}

std::optional<Journal> readJournal(const std::vector<uint8_t>& bytes, std::string_view build,
                                   std::string& error) {
  return readJournal(std::span<const uint8_t>(bytes.data(), bytes.size()), build, error);
}

// `notAFile` is handed on to readOwnFile untouched; faults in the contents are reported through
// `error` alone.
std::optional<Journal> readJournalFile(const std::string& path, std::string_view build,
                                       std::string& error, bool* notAFile) {
  std::string bytes;
  if (!readOwnFile(path, kMaxJournalBytes, bytes, error, notAFile)) return std::nullopt;
  return readJournal(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), build,
      error);
}

// --- The run's start -------------------------------------------------------------------------

double runStartSeconds(const Journal& j) {
  // Gives the time of the last digest at which the lead still stood where the first digest found
  // it. With digests at 1, 2 and 3 s and the first change seen at 3, the result is 2, so it is
  // only as fine as the digests are spaced.
  double played = 0.0, start = 0.0;
  const float* first = nullptr;
  for (const JournalRecord& r : j.records) {
    if (r.kind == JournalRecord::Kind::Frames) {
      // A run counts for all its frames: 60 frames of 0.016 s add 0.96 s.
      played += static_cast<double>(r.dt) * r.count;
      continue;
    }
    if (r.kind != JournalRecord::Kind::Digest) continue;
    const float* lead = j.digests[r.index].leadFigures();
    if (!first) first = lead;
    // The first three figures are held against the first digest and the fourth against zero, so a
    // nonzero fourth figure in the very first digest gives a start of 0.
    const bool still =
        lead[0] == first[0] && lead[1] == first[1] && lead[2] == first[2] && lead[3] == 0.0f;
    if (!still) return start;
    start = played;
  }
  // If the lead never moved, the start is the end of the run; with no digest there is nothing to
  // judge by and it is 0.
  return first ? played : 0.0;
}

}  // namespace sb
