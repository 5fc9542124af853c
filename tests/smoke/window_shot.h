#pragma once
// What the windowed pictures share (the smoke tests and the contact sheet): a started game in a
// real window of a given size, frames run at 60 a second, and a screenshot read back.

#include <glm/vec2.hpp>
#include <string>

#include "legibility.h"
#include "platform/app/app.h"

namespace smoke {

// Sizes the started `app`'s window to `size` window px and runs frames until the drawable has
// that size (at most 200); false with `error` when there is no window or it never gets there.
bool sizeWindow(sb::App& app, glm::ivec2 size, std::string& error);

// Runs `n` frames of 1/60 s.
void frames(sb::App& app, int n);

// From now on the started `app`'s frames are run but not drawn; only the screenshots are. The
// pictures are the same as with every frame drawn, without the software renderer drawing the
// seconds of driving on the way to each (false with `error` when there is no window).
bool drawOnlyPictures(sb::App& app, std::string& error);

// Reads the PNG at `path` as RGB rows from the top; false when it cannot be read.
bool readPicture(const std::string& path, Picture& picture);

}  // namespace smoke
