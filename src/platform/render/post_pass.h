#pragma once
// SceneTarget: where a frame's scene is drawn before it reaches the window, and its way there.
// With multisampling the scene goes to a multisampled framebuffer that is resolved into the
// window (a blit; or, where the driver refuses to blit into the window's format, into a texture
// copied by a full-screen triangle). With the edge filter it goes to a texture that the filter
// draws into the window. With neither it is drawn into the window directly. The UI is drawn into
// the window afterwards: its shapes smooth their own edges. Backend-internal (includes GL).
//
// The particles fade where they meet the opaque scene, which they read from a depth texture: the
// multisampled depth is resolved into one before they are drawn (a blit of the depth), and the
// edge filter's framebuffer keeps its depth in one from the start (no copy), the particles then
// drawn into a framebuffer of its colour alone (a texture cannot be read and attached at once).

#include <string>

#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/render_frame.h"

namespace sb::gl {

class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Hands the driver the filter's program (finished by finish()).
  void start();
  bool finish(std::string& error);
  // Binds the framebuffer the scene of a `width` x `height` frame is drawn into for `quality`
  // (made or remade as the size or the samples change).
  void begin(int width, int height, const QualitySettings& quality);
  // Brings the scene into the window's framebuffer, which is left bound.
  void end(GLuint emptyVao, RenderStats& stats);
  // Whether the frame under way is drawn into the target (which has an alpha channel).
  bool offscreen() const { return active_; }
  // The samples the device gives (GL_MAX_SAMPLES), 1 without multisampling.
  int maxSamples() const { return maxSamples_; }

  // --- The scene's depth for the particles -----------------------------------------------------
  // A texture of the opaque scene's depth drawn so far (window depth 0..1, read with texelFetch),
  // with the framebuffer the particles are drawn into bound; 0, and nothing changed, where the
  // frame has none (drawn into the window, or the device refused the copy).
  GLuint beginParticles();
  // Binds the scene's framebuffer again (with its depth) after beginParticles().
  void endParticles();

 private:
  void release();
  bool make(int width, int height, int samples, bool texture);
  void makeResolve(int width, int height);
  bool attachDepth(int width, int height, int samples, bool texture);
  void makeDepthCopy(int width, int height);

  Program filter_;
  GLint sceneUniform_ = -1, texelUniform_ = -1, smoothUniform_ = -1;
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;     // what the scene is drawn into
  GLuint resolveFbo_ = 0, resolveTexture_ = 0;  // a texture the samples are resolved into
  int width_ = 0, height_ = 0, samples_ = 0;
  bool filtering_ = false;
  bool blitIntoWindow_ = true;  // false once the driver refused it
  bool active_ = false;         // the frame under way is drawn into fbo_
  int maxSamples_ = 1;
  // The scene's depth for the particles: the edge filter's own depth attachment, or the texture
  // the samples' depth is resolved into; and the framebuffer the particles are drawn into (colour
  // alone) or the depth is resolved into.
  GLuint depthTexture_ = 0, depthFbo_ = 0;
  bool depthCopyChecked_ = false;  // the first copy since the target was made was error-checked
  bool depthRefused_ = false;      // the device cannot: the particles are soft against the ground
};

}  // namespace sb::gl
