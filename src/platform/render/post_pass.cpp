#include "platform/render/post_pass.h"

#include <algorithm>

#include "platform/render/gl_shaders.h"

namespace sb::gl {

namespace {

// A width x height texture of `format` filtered by `filter`, clamped at its edges.
GLuint targetTexture(int width, int height, GLint internal, GLenum format, GLenum type,
                     GLint filter) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

GLuint colourTexture(int width, int height) {
  return targetTexture(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
}

// Window depth 0..1 in 24 bits, read as it is (no comparison; ES filters no depth).
GLuint depthTexture(int width, int height) {
  return targetTexture(width, height, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                       GL_NEAREST);
}

// A framebuffer of depth alone draws and reads no colour.
void noColourBuffers() {
#if !defined(SB_GLES)
  glDrawBuffer(GL_NONE);
#else
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
#endif
  glReadBuffer(GL_NONE);
}

}  // namespace

SceneTarget::~SceneTarget() {
  release();
}

void SceneTarget::start() {
  filter_.start(kSkyVertex, kPostFragment);
}

bool SceneTarget::finish(std::string& error) {
  if (!filter_.finish(error)) return false;
  sceneUniform_ = filter_.uniform("u_scene");
  texelUniform_ = filter_.uniform("u_texel");
  smoothUniform_ = filter_.uniform("u_smooth");
  GLint samples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &samples);
  maxSamples_ = std::max(1, static_cast<int>(samples));
  return true;
}

void SceneTarget::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (resolveTexture_) glDeleteTextures(1, &resolveTexture_);
  if (depthFbo_) glDeleteFramebuffers(1, &depthFbo_);
  if (depthTexture_) glDeleteTextures(1, &depthTexture_);
  fbo_ = resolveFbo_ = colour_ = depth_ = resolveTexture_ = depthFbo_ = depthTexture_ = 0;
  width_ = height_ = samples_ = 0;
  depthCopyChecked_ = false;
}

// A framebuffer of `samples` colour (RGBA 8 bits) and depth samples, or, with `texture`, a
// single-sampled one whose colour is a texture; and the texture to resolve into where needed.
bool SceneTarget::make(int width, int height, int samples, bool texture) {
  release();
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (texture) {
    resolveTexture_ = colourTexture(width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture_, 0);
  } else {
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  }
  const bool complete = attachDepth(width, height, samples, texture);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (complete && !texture && !blitIntoWindow_) makeResolve(width, height);
  if (complete) makeDepthCopy(width, height);
  if (!complete) {
    release();
    return false;
  }
  width_ = width;
  height_ = height;
  samples_ = texture ? 1 : samples;
  return true;
}

// The bound framebuffer's depth: with `texture` (single-sampled) a texture the particles read,
// else `samples` of it in a renderbuffer. Whether the framebuffer is then complete.
bool SceneTarget::attachDepth(int width, int height, int samples, bool texture) {
  if (texture) {
    depthTexture_ = depthTexture(width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    // A device that draws no depth into a texture: a renderbuffer, the particles soft against
    // the ground alone.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glDeleteTextures(1, &depthTexture_);
    depthTexture_ = 0;
  }
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, texture ? 0 : samples, GL_DEPTH_COMPONENT24,
                                   width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// What the particles are drawn with: single-sampled, a framebuffer of the scene's colour alone
// (its depth texture is read meanwhile); multisampled, a depth texture and a framebuffer to
// resolve the samples' depth into.
void SceneTarget::makeDepthCopy(int width, int height) {
  const bool single = colour_ == 0;
  if (single ? !depthTexture_ : depthRefused_) return;
  glGenFramebuffers(1, &depthFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, depthFbo_);
  if (single) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture_, 0);
  } else {
    depthTexture_ = depthTexture(width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
    noColourBuffers();
  }
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (complete) return;
  glDeleteFramebuffers(1, &depthFbo_);
  depthFbo_ = 0;
}

void SceneTarget::makeResolve(int width, int height) {
  glGenFramebuffers(1, &resolveFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  resolveTexture_ = colourTexture(width, height);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture_, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneTarget::begin(int width, int height, const QualitySettings& quality) {
  const int samples = std::min(quality.samples, maxSamples_);
  filtering_ = samples <= 1 && quality.smoothFilter;
  active_ = samples > 1 || filtering_;
  if (!active_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  const int wanted = filtering_ ? 1 : samples;
  if (width != width_ || height != height_ || wanted != samples_ ||
      filtering_ != (colour_ == 0 && fbo_ != 0)) {
    if (!make(width, height, wanted, filtering_)) {
      active_ = false;  // the device cannot: drawn straight into the window
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

GLuint SceneTarget::beginParticles() {
  if (!active_ || !depthFbo_ || !depthTexture_) return 0;
  if (filtering_) {
    glBindFramebuffer(GL_FRAMEBUFFER, depthFbo_);
    return depthTexture_;
  }
  if (depthRefused_) return 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthFbo_);
  // Asking for errors waits for the driver (in a page, for the GPU process): the first copy alone.
  const bool check = !depthCopyChecked_;
  if (check)
    while (glGetError() != GL_NO_ERROR) {
    }
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  depthCopyChecked_ = true;
  depthRefused_ = check && glGetError() != GL_NO_ERROR;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return depthRefused_ ? 0 : depthTexture_;
}

void SceneTarget::endParticles() {
  if (active_) glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void SceneTarget::end(GLuint emptyVao, RenderStats& stats) {
  if (!active_) return;
  active_ = false;
  if (!filtering_ && blitIntoWindow_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    const bool refused = glGetError() != GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!refused) return;
    // The window's format differs from the samples' (an ES rule): resolved into a texture of the
    // same format from now on.
    blitIntoWindow_ = false;
    makeResolve(width_, height_);
  }
  if (!filtering_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  filter_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, resolveTexture_);
  glUniform1i(sceneUniform_, 0);
  glUniform2f(texelUniform_, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
  glUniform1f(smoothUniform_, filtering_ ? 1.0f : 0.0f);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  ++stats.triangles;
}

}  // namespace sb::gl
