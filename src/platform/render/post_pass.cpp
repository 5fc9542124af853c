#include "platform/render/post_pass.h"

#include <algorithm>

#include "platform/render/gl_shaders.h"

namespace sb::gl {

namespace {

GLuint colourTexture(int width, int height) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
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
  fbo_ = resolveFbo_ = colour_ = depth_ = resolveTexture_ = 0;
  width_ = height_ = samples_ = 0;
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
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, texture ? 0 : samples, GL_DEPTH_COMPONENT24,
                                   width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (complete && !texture && !blitIntoWindow_) makeResolve(width, height);
  if (!complete) {
    release();
    return false;
  }
  width_ = width;
  height_ = height;
  samples_ = texture ? 1 : samples;
  return true;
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
