#pragma once
// FrameTap: an observer of what drives the world from outside, frame by frame: each frame's time
// step, the input events as the UI takes them, the scripted driver's exact slider values and
// scene loads. The journal of a level run (replay/journal_recorder.h) is one. The world calls it at
// fixed points of the frame (world.h); a tap must not change the world and, while a level is
// driven, must not allocate.
//
// Main thread only. The world does not own its tap.

#include <cstdint>
#include <string_view>

namespace sb {

class InputQueue;
class World;

class FrameTap {
 public:
  virtual ~FrameTap() = default;
  // At the very start of World::frame, before anything of the frame runs.
  virtual void frameBegins(World& world, float realDt) = 0;
  // The UI is about to take the queue's events: in frame step 1 (`inFrame`), or between frames
  // (a scenario's press, handled at once).
  virtual void inputTaken(World& world, const InputQueue& queue, bool inFrame) = 0;
  // A scripted drag will land on `value` exactly when pointer `pointer` reaches `x`, `y`.
  virtual void exactDrag(World& world, int32_t pointer, float x, float y, float value) = 0;
  // A scene is about to replace the loaded one; its start() calls run in this same frame
  // (`startsThisFrame`, a load at frame step 7) or in the next frame's step 3 (a load between
  // frames).
  virtual void sceneLoading(World& world, std::string_view scene, bool startsThisFrame) = 0;
  // At the end of World::frame, after the store's commit and before drawing.
  virtual void frameEnds(World& world) = 0;
};

}  // namespace sb
