/*
 * Keeps two cascades' depths in one texture twice as wide as it is high, and supplies the matrices
 * that look them up. start() and finish() come first. Then, in each frame that draws shadows,
 * beginCascade() for cascade 0 sizes and clears the map before cascade 1 adds its half, and end()
 * gives the framebuffer back. size_ is one cascade's side in texels and ties these steps together:
 * 0 means the last make() failed.
 */
#include "platform/render/shadow_pass.h"

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_shaders.h"

namespace sb::gl {

ShadowMap::~ShadowMap() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
}

void ShadowMap::start() {
  depth_.start(kMeshVertex, kDepthFragment);
}

bool ShadowMap::finish(std::string& error) {
  if (!depth_.finish(error)) return false;
  viewProjection_ = depth_.uniform("u_viewProjection");
  make(1);
  return true;
}

// Replaces the texture and framebuffer: a size of 1024 gives 2048 x 1024 texels. On failure size_
// becomes 0, which differs from any real size asked for, so the next cascade 0 tries again.
bool ShadowMap::make(int size) {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 2 * size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
#if !defined(SB_GLES)
  glDrawBuffer(GL_NONE);
#else
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
#endif
  // With no colour attachment, both colour buffers are switched off before the completeness check.
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  size_ = complete ? size : 0;
  return complete;
}

bool ShadowMap::beginCascade(const RenderFrame& f, int c, bool keepFar) {
  // Only cascade 0 may remake the map, since that discards both halves.
  if (c == 0 && f.quality.shadowMapSize != size_ && !make(f.quality.shadowMapSize)) return false;
  // The 1-texel placeholder from finish() is never drawn into.
  if (size_ <= 1) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(c * size_, 0, size_, size_);
  if (c == 0) {
    // glClear obeys the depth mask, so writing must be on first.
    glDepthMask(GL_TRUE);
    if (keepFar) {
      // glClear ignores the viewport; only the scissor confines it to the near half.
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, size_, size_);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  // Pushed away from the sun by the slope: a lit face does not shade itself.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  depth_.use();
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(f.cascade[c].viewProjection));
  return true;
}

void ShadowMap::end(GLuint framebuffer, int width, int height) {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
}

void ShadowMap::bindTexture(GLenum unit) const {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glActiveTexture(GL_TEXTURE0);
}

glm::mat4 ShadowMap::lookupMatrix(const ShadowCascade& cascade, int c) {
  // Clip -1..1 to the cascade's half of the map in x, 0..1 in y and depth.
  glm::mat4 bias(1.0f);
  bias[0][0] = 0.25f;
  bias[1][1] = 0.5f;
  bias[2][2] = 0.5f;
  // In x, cascade 0 maps -1..1 to 0..0.5 and cascade 1 to 0.5..1 (0.75 - 0.25 to 0.75 + 0.25).
  bias[3] = glm::vec4(0.25f + 0.5f * static_cast<float>(c), 0.5f, 0.5f, 1.0f);
  return bias * cascade.viewProjection;
}

}  // namespace sb::gl
