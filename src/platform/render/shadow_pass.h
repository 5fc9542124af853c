#pragma once
// ShadowMap: the sun's shadow map, one depth texture holding the cascades side by side (each
// `shadowMapSize` texels a side), drawn from the sun before the scene and read by the mesh
// shader through hardware depth comparison (filtered, so that each tap is already a 2x2 blend).
// Backend-internal (includes GL).

#include <string>

#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/render_frame.h"

namespace sb::gl {

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // Hands the driver the depth program (finished by finish(), which also makes a 1-texel map so
  // that the mesh shader's sampler always has a depth texture).
  void start();
  bool finish(std::string& error);
  // Binds the map's framebuffer for cascade `c` of `frame` (made or remade for its size) with the
  // depth program in use; false when the device cannot make it. Cascade 0 clears the map, or only
  // its own half with `keepFar` (the far half drawn the frame before is read again).
  bool beginCascade(const RenderFrame& frame, int c, bool keepFar = false);
  // The window's framebuffer back, at `width` x `height`.
  void end(GLuint framebuffer, int width, int height);
  void bindTexture(GLenum unit) const;
  Program& program() { return depth_; }
  // The matrix from world space to cascade `c`'s map coordinates (x 0..1 over the whole map).
  static glm::mat4 lookupMatrix(const ShadowCascade& cascade, int c);

 private:
  bool make(int size);
  Program depth_;
  GLint viewProjection_ = -1;
  GLuint fbo_ = 0, texture_ = 0;
  int size_ = 0;
};

}  // namespace sb::gl
