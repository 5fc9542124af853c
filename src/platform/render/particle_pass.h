#pragma once
// ParticlePass: the GL backend's pass that draws a frame's particles (RenderFrame::particles) as
// round camera-facing sprites, after the opaque meshes and the sky: tested against their depth
// without writing it, blended ones over the picture far to near, then the additive ones. Given
// the opaque scene's depth as a texture they are soft where they meet geometry.
// Backend-internal (includes GL); owns its program and its streamed vertex buffer.

#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/render_frame.h"

namespace sb {

class ParticlePass {
 public:
  ParticlePass() = default;
  ~ParticlePass();
  ParticlePass(const ParticlePass&) = delete;
  ParticlePass& operator=(const ParticlePass&) = delete;

  // Hands the driver its program (finish() waits for it) and makes its buffers.
  void start();
  bool finish(std::string& error);
  // Leaves depth writes off, blending off and the colour mask as it found them (alpha masked).
  // `sceneDepth` is a texture of the opaque scene's window depth at the frame's pixels (read on
  // texture unit 2, left unbound), or 0: soft against their floor alone then.
  void draw(const RenderFrame& f, const glm::mat4& viewProjection, GLuint sceneDepth,
            RenderStats& stats);

 private:
  void push(const ParticleSprite& s, glm::vec3 right, glm::vec3 up);
  void stream(size_t from, size_t to, RenderStats& stats);
  void bindDepth(const RenderFrame& f, GLuint sceneDepth);

  gl::Program program_;
  GLint viewProjection_ = -1, eye_ = -1, fogColor_ = -1, fog_ = -1, light_ = -1, additive_ = -1;
  GLint depth_ = -1, depthRange_ = -1;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<float> vertices_;  // kFloats per vertex, six vertices a sprite
};

}  // namespace sb
