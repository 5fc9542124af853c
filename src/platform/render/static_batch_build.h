#pragma once
// The frame budget of a level's load. Building a level's static batches (its track's mesh,
// thousands of meshes baked into world space, their upload: static_batch_build.cpp) is a long
// frame's work on a phone, so the windowed game spreads it over drawn frames: each spends on it
// what is left of this much of its own time, counted from its first frame step
// (RenderModule::setBuildBudget; render_module.h says what is shown meanwhile).

namespace sb {

// Seconds of a drawn frame that a level load's batch build may take in the windowed game.
inline constexpr double kLevelLoadFrameBudget = 0.008;

}  // namespace sb
