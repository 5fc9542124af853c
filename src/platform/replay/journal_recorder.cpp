#include "platform/replay/journal_recorder.h"

#include "platform/core/regular_file.h"

#include "platform/core/world.h"

namespace sb {

namespace {

// Room for far more than a ten-minute run, reserved as a run begins so that the driving frame
// never grows the buffer.
constexpr size_t kReserve = 512 * 1024;

}  // namespace

JournalRecorder::JournalRecorder(const JournalHooks& hooks, std::string copyTo)
    : hooks_(hooks), copyTo_(std::move(copyTo)) {}

void JournalRecorder::begin(World& world, std::string_view scene, bool startsThisFrame) {
  header_ = JournalHeader{};
  header_.build = journalBuildId();
  if (hooks_.header) hooks_.header(world, header_);
  for (const std::string& k : hooks_.storedInts)
    header_.storedInts.emplace_back(k, world.store().getInt(k));
  for (const std::string& k : hooks_.storedStrings)
    header_.storedStrings.emplace_back(k, world.store().getString(k));
  header_.clock = world.clock();
  header_.inputWidth = width_ = world.input().width;
  header_.inputHeight = height_ = world.input().height;
  header_.scene = std::string(scene);
  header_.startsThisFrame = startsThisFrame;
  bytes_.clear();
  bytes_.reserve(kReserve);
  writer_.restart();
  writer_.header(header_);
  recording_ = true;
  skipFrameEnd_ = startsThisFrame;
  inFrame_ = false;
  frameWritten_ = false;
  haveStep_ = false;
  run_ = 0;
  frames_ = 0;
  startRealTime_ = world.realTime();
  nextSecond_ = 1;
}

void JournalRecorder::flushRun() {
  if (run_ > 0) writer_.runOfFrames(run_);
  run_ = 0;
}

void JournalRecorder::writeFrameNow() {
  if (!inFrame_ || frameWritten_) return;
  flushRun();
  if (haveStep_ && dt_ == lastDt_) {
    writer_.runOfFrames(1);
  } else {
    writer_.frame(dt_);
    lastDt_ = dt_;
    haveStep_ = true;
  }
  frameWritten_ = true;
  ++frames_;
}

void JournalRecorder::frameBegins(World&, float realDt) {
  if (!recording_) return;
  inFrame_ = true;
  frameWritten_ = false;
  dt_ = realDt;
}

void JournalRecorder::noteSize(const InputQueue& queue) {
  if (queue.width == width_ && queue.height == height_) return;
  width_ = queue.width;
  height_ = queue.height;
  flushRun();
  writer_.inputSize(width_, height_);
}

void JournalRecorder::inputTaken(World& world, const InputQueue& q, bool inFrame) {
  if (!recording_) return;
  auto& queue = const_cast<InputQueue&>(q);
  const bool events = !queue.pointers().empty() || !queue.keys().empty();
  if (inFrame && !events && queue.width == width_ && queue.height == height_) return;
  (void)world;
  if (inFrame) {
    // The frame's own record comes first: the replay pushes what follows it into that frame.
    noteSize(queue);
    writeFrameNow();
  } else {
    flushRun();
    noteSize(queue);
  }
  for (const PointerEvent& e : queue.pointers()) writer_.pointer(e, inFrame);
  for (const KeyEvent& e : queue.keys()) writer_.key(e, inFrame);
  if (!inFrame) writer_.deliverNow();
}

void JournalRecorder::exactDrag(World&, int32_t pointer, float x, float y, float value) {
  if (!recording_) return;
  flushRun();
  writer_.exactDrag(pointer, x, y, value);
}

void JournalRecorder::frameEnds(World& world) {
  if (!recording_) return;
  if (skipFrameEnd_) {
    skipFrameEnd_ = false;
    inFrame_ = false;
    return;
  }
  if (!frameWritten_) {
    if (haveStep_ && dt_ == lastDt_) {
      ++run_;
    } else {
      flushRun();
      writer_.frame(dt_);
      lastDt_ = dt_;
      haveStep_ = true;
    }
    ++frames_;
  }
  inFrame_ = false;
  if (world.realTime() - startRealTime_ >= nextSecond_) {
    StateDigest d;
    if (hooks_.digest) hooks_.digest(world, d);
    flushRun();
    writer_.digest(nextSecond_, d);
    ++nextSecond_;
  }
}

void JournalRecorder::sceneLoading(World& world, std::string_view scene, bool startsThisFrame) {
  if (recording_) {
    if (skipFrameEnd_) {
      // A second load in the frame the run began: the run had no frame of its own.
      recording_ = false;
    } else {
      writeFrameNow();  // the frame that leaves the scene is the run's last
      end(world, true);
    }
  }
  if (!hooks_.scene.empty() && scene == hooks_.scene) begin(world, scene, startsThisFrame);
}

void JournalRecorder::finish(World& world) {
  if (recording_ && !skipFrameEnd_) end(world, false);
  recording_ = false;
}

void JournalRecorder::end(World& world, bool byLoad) {
  recording_ = false;
  flushRun();
  StateDigest d;
  if (hooks_.digest) hooks_.digest(world, d);
  const std::string outcome = hooks_.outcome ? hooks_.outcome(world) : std::string();
  writer_.end(frames_, outcome, d, byLoad);
  last_ = bytes_;
  if (!copyTo_.empty()) {
    // The file named by --record is the player's: what stands there when it is not a file (a
    // folder, a pipe, a link) is left alone and the journal not written there.
    std::string why;
    const std::string what = notAnOwnFile(copyTo_);
    if (!what.empty())
      world.log().write("journal: not written to " + copyTo_ + ", which is " + what);
    else if (!replaceOwnFile(
                 copyTo_,
                 std::string_view(reinterpret_cast<const char*>(last_.data()), last_.size()), why))
      world.log().write("journal: cannot write " + copyTo_ + " (" + why + ")");
  }
  if (hooks_.runEnded) hooks_.runEnded(world, header_, outcome, last_);
}

}  // namespace sb
