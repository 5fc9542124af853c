#pragma once
// The OpenGL renderer (3.3 core through libepoxy) drawing into a Window. See gl_backend.cpp for
// the passes of a frame.

#include <memory>
#include <string>

#include "platform/render/render_backend.h"

namespace sb {

class Window;

// The GL backend for `window` (whose context must be current); nullptr and a one-line `error`
// when a shader does not compile or the context is older than 3.3.
std::unique_ptr<RenderBackend> createGlBackend(Window& window, std::string& error);

}  // namespace sb
