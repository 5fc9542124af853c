#pragma once
// The GL entry points the renderer calls: OpenGL 3.3 core through libepoxy's loader on the
// desktop, WebGL2 (OpenGL ES 3.0, linked directly) in the browser. Backend-internal.

#if defined(SB_GLES)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace sb::gl {

// The context's GL version times ten (33 for 3.3); what the renderer needs is kNeededVersion.
inline int contextVersion() {
#if defined(SB_GLES)
  return 33;  // WebGL2 offers everything the renderer takes from 3.3 core
#else
  return epoxy_gl_version();
#endif
}
inline constexpr int kNeededVersion = 33;

// The window's colour buffer, as glGetFramebufferAttachmentParameteriv names it.
#if defined(SB_GLES)
inline constexpr GLenum kWindowColorBuffer = GL_BACK;
#else
inline constexpr GLenum kWindowColorBuffer = GL_BACK_LEFT;
#endif

}  // namespace sb::gl
