#pragma once
// Module: an engine service that takes part in the frame (input, physics, tweens, animators,
// rendering, audio). The world calls each hook at its place in the frame; see world.h.

namespace sb {

class World;

class Module {
 public:
  virtual ~Module() = default;

  // Frame step 1: deliver pointer and key events to the UI and the key bindings.
  virtual void input(World&) {}
  // Frame step 2, once per fixed step after the per-physics-step calls: advance the simulation
  // by `dt` seconds of game time, then send trigger enter and stay calls.
  virtual void physicsStep(World&, float dt) { (void)dt; }
  // Frame step 5: tweens, then animators (modules run in the order they were added).
  virtual void animate(World&, float dt) { (void)dt; }
  // Frame step 9: draw and play. `realDt` is unscaled: audio plays in real time.
  virtual void present(World&, float realDt) { (void)realDt; }
  // After the world replaced its scene (frame step 7).
  virtual void sceneLoaded(World&) {}
};

}  // namespace sb
