#include "platform/render/gl_backend.h"

// Sections: set-up and meshes (init, createMesh, destroyMesh) · the passes (drawSky, drawMeshes,
// drawShadows, drawGlows, in the frame's order below) · draw, read-back and the factory.
//
// The passes of a frame, in order:
//   0. the sun's shadow map, one cascade after the other (shadow_pass.cpp), when the quality
//      has one; then the scene is drawn into the scene target (post_pass.cpp: multisampled, or a
//      texture for the edge filter) or straight into the window;
//   1. clear (colour with alpha 1, what the window system is shown; depth);
//   2. meshes: static batches and moving objects, sun-lit with fog; emissive ones unlit;
//   3. sky: a full-screen triangle on the far plane, cut to the rows it can show in
//      (sky_region.h), shaded only where no mesh is (or the camera's clear colour);
//   4. blob shadows: 1 - coverage into alpha (the minimum over overlapping blobs), then one pass
//      over the blobs' screen rectangle darkens the colour by it and puts alpha back to 1;
//   5. particles (particle_pass.cpp): smoke and dust blended far to near, then sparks; soft
//      against the opaque scene's depth, which the scene target hands them as a texture;
//   6. lamp glows: additive camera-facing halos, hidden behind nearer geometry;
//   7. the scene target resolved or filtered into the window;
//   8. the UI's draw list (UiPainter).
// Passes other than the shadows' never write alpha. Faces wind clockwise (left-handed axes); back
// faces are culled.

#include "platform/render/gl_api.h"

#include <algorithm>
#include <unordered_map>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "platform/render/gl_program.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/particle_pass.h"
#include "platform/render/post_pass.h"
#include "platform/render/shadow_pass.h"
#include "platform/render/sky_region.h"
#include "platform/render/ui_painter.h"
#include "platform/render/window.h"
#include "platform/ui/ui_draw_list.h"

namespace sb {

namespace {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
};

struct MeshUniforms {
  GLint viewProjection, model, normalMatrix, color, emissive, toSun, sunColor, ambient, eye,
      fogColor, fog, time, material, vertexMaterial, night, detail, shadows, shadowMatrix,
      shadowInfo, shadowMap, lampCount, lampPosition, lampColor, lampDirection;
};

MeshUniforms meshUniforms(gl::Program& p) {
  return {p.uniform("u_viewProjection"),
          p.uniform("u_model"),
          p.uniform("u_normalMatrix"),
          p.uniform("u_color"),
          p.uniform("u_emissive"),
          p.uniform("u_toSun"),
          p.uniform("u_sunColor"),
          p.uniform("u_ambient"),
          p.uniform("u_eye"),
          p.uniform("u_fogColor"),
          p.uniform("u_fog"),
          p.uniform("u_time"),
          p.uniform("u_material"),
          p.uniform("u_vertexMaterial"),
          p.uniform("u_night"),
          p.uniform("u_detail"),
          p.uniform("u_shadows"),
          p.uniform("u_shadowMatrix"),
          p.uniform("u_shadowInfo"),
          p.uniform("u_shadowMap"),
          p.uniform("u_lampCount"),
          p.uniform("u_lampPosition"),
          p.uniform("u_lampColor"),
          p.uniform("u_lampDirection")};
}

class GlBackend final : public RenderBackend {
 public:
  explicit GlBackend(Window& window) : window_(window) {}
  ~GlBackend() override;
  bool init(std::string& error);

  bool drawsFrames() const override { return true; }
  MeshId createMesh(const MeshData& mesh) override;
  void destroyMesh(MeshId id) override;
  void surfaceSize(int& width, int& height, float& uiScale) const override;
  void draw(const RenderFrame& frame, RenderStats& stats) override;
  void present() override { window_.swap(); }
  bool readPixels(int& width, int& height, std::vector<uint8_t>& rgb, std::string& error) override;

 private:
  void drawSky(const RenderFrame& f, const glm::mat4& viewProjection, RenderStats& stats);
  void drawMeshes(const RenderFrame& f, const glm::mat4& viewProjection, RenderStats& stats);
  void drawShadowMap(const RenderFrame& f, RenderStats& stats);
  bool farStillServes(const RenderFrame& f) const;
  void setMeshLight(const RenderFrame& f, const glm::mat4& viewProjection);
  void setLamps(const RenderFrame& f);
  bool nightReady();
  // Draws one item with `u`'s program in use; `bound` is the mesh whose arrays are bound.
  void issue(const DrawItem& item, const MeshUniforms& u, MeshId& bound, RenderStats& stats);
  void drawShadows(const RenderFrame& f, const glm::mat4& viewProjection, RenderStats& stats);
  void drawGlows(const RenderFrame& f, const glm::mat4& viewProjection, RenderStats& stats);
  void streamQuads(RenderStats& stats);
  void scissorToShadows(const RenderFrame& f, const glm::mat4& viewProjection);
  void pushQuadVertex(glm::vec3 p, float u, float v, glm::vec3 c);

  Window& window_;
  gl::Program meshPlain_, meshNight_, meshFull_, sky_, blob_, shade_, glow_;
  MeshUniforms plainUniforms_{}, nightUniforms_{}, fullUniforms_{}, depthUniforms_{};
  MeshUniforms mu_{};  // the mesh program's in use
  // The mesh programs' sources (Low's two, the full fragment), kept while the driver compiles
  // them.
  std::string plainVertex_, plainFragment_, nightFragment_, fullFragment_;
  // Low's program after dark is waited for at its first night frame, and only then: by day it
  // costs nothing. Without it (a driver that refuses it) the night is drawn plain.
  enum class NightProgram { Started, Ready, Refused } nightProgram_ = NightProgram::Started;
  gl::SceneTarget target_;
  gl::ShadowMap shadowMap_;
  // The far cascade is drawn every other frame: its texels are coarse and what it shades is far
  // off, and its casters are most of the shadow passes' work. A frame that does not draw it reads
  // the last one drawn, through the matrix it was drawn with, while the view has moved little.
  ShadowCascade far_{};
  int farMapSize_ = 0;
  float farTime_ = 0.0f;      // the game time of the frame that drew it
  bool farInMap_ = false;     // the map's far half holds far_, drawn the frame before
  bool farReused_ = false;    // this frame reads the far half drawn the frame before
  bool windowAlpha_ = false;  // the window's framebuffer has an alpha channel
  GLint skyInverse_ = -1, skyEye_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyToSun_ = -1,
        skySun_ = -1, skyClouds_ = -1, blobViewProjection_ = -1, blobStrength_ = -1,
        glowViewProjection_ = -1;
  UiPainter ui_;
  ParticlePass particles_;
  std::unordered_map<MeshId, GpuMesh> meshes_;
  MeshId nextId_ = 1;
  GLuint emptyVao_ = 0, quadVao_ = 0, quadVbo_ = 0;
  std::vector<float> quads_;  // position 3, uv 2, colour 3 per vertex
  std::vector<const DrawItem*> order_;
  bool alphaShadows_ = false;
};

GlBackend::~GlBackend() {
  for (auto& [id, m] : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    glDeleteVertexArrays(1, &m.vao);
  }
  glDeleteBuffers(1, &quadVbo_);
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteVertexArrays(1, &emptyVao_);
}

bool GlBackend::init(std::string& error) {
  if (gl::contextVersion() < gl::kNeededVersion) {
    error = "switchback: OpenGL 3.3 is needed, the driver offers " +
            std::to_string(gl::contextVersion() / 10) + "." +
            std::to_string(gl::contextVersion() % 10) + "; run with --headless";
    return false;
  }
  std::string why;
  // Every program handed to the driver before the first is waited for.
  plainVertex_ = std::string("#define SB_VERTEX_LIT 1\n") + gl::kMeshLight + gl::kMeshVertex;
  plainFragment_ = std::string(gl::kMeshLight) + gl::kMeshFragmentLit;
  fullFragment_ =
      std::string(gl::kMeshFragmentHead) + gl::kMeshLight + gl::kSurfaceDetail + gl::kMeshFragment;
  nightFragment_ =
      std::string(gl::kMeshNightHead) + gl::kMeshLight + gl::kSurfaceDetail + gl::kMeshFragmentLit;
  meshPlain_.start(plainVertex_.c_str(), plainFragment_.c_str());
  meshFull_.start(gl::kMeshVertex, fullFragment_.c_str());
  meshNight_.start(plainVertex_.c_str(), nightFragment_.c_str());
  shadowMap_.start();
  target_.start();
  sky_.start(gl::kSkyVertex, gl::kSkyFragment);
  blob_.start(gl::kBlobVertex, gl::kBlobFragment);
  shade_.start(gl::kSkyVertex, gl::kShadeFragment);
  glow_.start(gl::kBlobVertex, gl::kGlowFragment);
  particles_.start();
  if (!ui_.init(why) || !meshPlain_.finish(why) || !meshFull_.finish(why) || !sky_.finish(why) ||
      !blob_.finish(why) || !shade_.finish(why) || !glow_.finish(why) || !shadowMap_.finish(why) ||
      !target_.finish(why) || !particles_.finish(why)) {
    error = "switchback: the renderer cannot start: " + why;
    return false;
  }
  plainUniforms_ = meshUniforms(meshPlain_);
  fullUniforms_ = meshUniforms(meshFull_);
  depthUniforms_ = meshUniforms(shadowMap_.program());
  skyInverse_ = sky_.uniform("u_inverseViewProjection");
  skyEye_ = sky_.uniform("u_eye");
  skyTop_ = sky_.uniform("u_top");
  skyHorizon_ = sky_.uniform("u_horizon");
  skyToSun_ = sky_.uniform("u_toSun");
  skySun_ = sky_.uniform("u_sunColor");
  skyClouds_ = sky_.uniform("u_clouds");
  blobViewProjection_ = blob_.uniform("u_viewProjection");
  blobStrength_ = blob_.uniform("u_strength");
  glowViewProjection_ = glow_.uniform("u_viewProjection");

  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  glBindVertexArray(0);

  GLint alphaBits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, gl::kWindowColorBuffer,
                                        GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
  windowAlpha_ = alphaBits >= 8;
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  while (glGetError() != GL_NO_ERROR) {
  }
  return true;
}

MeshId GlBackend::createMesh(const MeshData& mesh) {
  if (mesh.empty()) return 0;
  // Interleaved: position 3, normal 3, colour 4, and the surface 4 when the mesh has its own.
  const bool surfaces = !mesh.materials.empty();
  const size_t floats = surfaces ? 14 : 10;
  std::vector<float> v(mesh.positions.size() * floats);
  float* out = v.data();
  for (size_t i = 0; i < mesh.positions.size(); ++i, out += floats) {
    const glm::vec3 p = mesh.positions[i];
    const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
    const glm::vec4 c = i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(1.0f);
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    out[3] = n.x, out[4] = n.y, out[5] = n.z;
    out[6] = c.x, out[7] = c.y, out[8] = c.z, out[9] = c.w;
    if (!surfaces) continue;
    const glm::vec4 m = i < mesh.materials.size() ? mesh.materials[i] : glm::vec4(0.8f);
    out[10] = m.x, out[11] = m.y, out[12] = m.z, out[13] = m.w;
  }
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ebo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(floats * sizeof(float));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  if (surfaces) {
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(40));
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(mesh.indices.size());
  const MeshId id = nextId_++;
  meshes_.emplace(id, m);
  return id;
}

void GlBackend::destroyMesh(MeshId id) {
  auto it = meshes_.find(id);
  if (it == meshes_.end()) return;
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ebo);
  glDeleteVertexArrays(1, &it->second.vao);
  meshes_.erase(it);
}

void GlBackend::surfaceSize(int& width, int& height, float& uiScale) const {
  const glm::ivec2 d = window_.drawableSize(), w = window_.size();
  width = d.x;
  height = d.y;
  uiScale = w.x > 0 ? static_cast<float>(d.x) / static_cast<float>(w.x) : 1.0f;
}

void GlBackend::drawSky(const RenderFrame& f, const glm::mat4& viewProjection, RenderStats& stats) {
  if (!f.hasCamera || !f.useSky) return;
  // After the meshes, tested against their depth, and only over the rows it can show in
  // (sky_region.h): below them the land covers it, and a software rasteriser that shades pixels
  // before their depth test (SwiftShader) would pay for the whole window.
  const PixelRect region = skyRegion(viewProjection, f.eye, f.width, f.height);
  if (region.empty()) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(region.x, region.y, region.width, region.height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  sky_.use();
  glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProjection)));
  glUniform3fv(skyEye_, 1, glm::value_ptr(f.eye));
  glUniform3fv(skyTop_, 1, glm::value_ptr(f.skyTop));
  glUniform3fv(skyHorizon_, 1, glm::value_ptr(f.skyHorizon));
  glUniform3fv(skyToSun_, 1, glm::value_ptr(f.toSun));
  glUniform3fv(skySun_, 1, glm::value_ptr(f.sunColor));
  glUniform2f(skyClouds_, f.clouds, f.skyTime);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_SCISSOR_TEST);
  ++stats.drawCalls;
  ++stats.triangles;
}

// The light, the fog, the quality's switches and the shadow map's cascades for the mesh program.
void GlBackend::setMeshLight(const RenderFrame& f, const glm::mat4& viewProjection) {
  glUniformMatrix4fv(mu_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(mu_.toSun, 1, glm::value_ptr(f.toSun));
  glUniform3fv(mu_.sunColor, 1, glm::value_ptr(f.sunColor));
  glUniform3fv(mu_.ambient, 1, glm::value_ptr(f.ambient));
  glUniform3fv(mu_.eye, 1, glm::value_ptr(f.eye));
  glUniform3fv(mu_.fogColor, 1, glm::value_ptr(f.useSky ? f.skyHorizon : f.clearColor));
  glUniform2f(mu_.fog, f.fogStart, f.fogEnd);
  glUniform1f(mu_.time, f.skyTime);
  glUniform1f(mu_.night, f.night);
  glUniform1f(mu_.detail, f.quality.detail ? 1.0f : 0.0f);
  glUniform1f(mu_.shadows, static_cast<float>(f.cascades));
  glm::mat4 lookup[2];
  lookup[0] = gl::ShadowMap::lookupMatrix(f.cascade[0], 0);
  lookup[1] = gl::ShadowMap::lookupMatrix(farReused_ ? far_ : f.cascade[1], 1);
  glUniformMatrix4fv(mu_.shadowMatrix, 2, GL_FALSE, glm::value_ptr(lookup[0]));
  const float texel = f.quality.shadowMapSize > 0 ? 1.0f / f.quality.shadowMapSize : 1.0f;
  glUniform4f(mu_.shadowInfo, f.cascade[0].reach, 0.5f * texel, texel, f.cascade[1].reach);
  glUniform1i(mu_.shadowMap, 1);
  shadowMap_.bindTexture(GL_TEXTURE1);
  setLamps(f);
}

void GlBackend::setLamps(const RenderFrame& f) {
  glm::vec4 position[kMaxLamps], color[kMaxLamps];
  glm::vec3 direction[kMaxLamps];
  for (int i = 0; i < f.lampCount; ++i) {
    const LampLight& l = f.lamps[i];
    position[i] = glm::vec4(l.position, l.range);
    color[i] = glm::vec4(l.color, l.coneCos);
    direction[i] = l.direction;
  }
  glUniform1i(mu_.lampCount, f.lampCount);
  if (f.lampCount == 0) return;
  glUniform4fv(mu_.lampPosition, f.lampCount, glm::value_ptr(position[0]));
  glUniform4fv(mu_.lampColor, f.lampCount, glm::value_ptr(color[0]));
  glUniform3fv(mu_.lampDirection, f.lampCount, glm::value_ptr(direction[0]));
}

void GlBackend::issue(const DrawItem& item, const MeshUniforms& u, MeshId& bound,
                      RenderStats& stats) {
  auto it = meshes_.find(item.mesh);
  if (it == meshes_.end()) return;
  if (item.mesh != bound) {
    glBindVertexArray(it->second.vao);
    bound = item.mesh;
  }
  glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(item.model));
  glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(item.normalMatrix));
  glUniform4fv(u.color, 1, glm::value_ptr(item.color));
  glUniform4fv(u.material, 1, glm::value_ptr(item.material));
  glUniform1f(u.vertexMaterial, item.vertexMaterial ? 1.0f : 0.0f);
  const GLsizei count =
      item.indexCount ? static_cast<GLsizei>(item.indexCount) : it->second.indexCount;
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(size_t{item.firstIndex} * sizeof(uint32_t)));
  ++stats.drawCalls;
  stats.triangles += static_cast<uint64_t>(count / 3);
}

bool GlBackend::nightReady() {
  if (nightProgram_ == NightProgram::Started) {
    std::string why;
    const bool built = meshNight_.finish(why);
    nightProgram_ = built ? NightProgram::Ready : NightProgram::Refused;
    if (built) nightUniforms_ = meshUniforms(meshNight_);
  }
  return nightProgram_ == NightProgram::Ready;
}

void GlBackend::drawMeshes(const RenderFrame& f, const glm::mat4& viewProjection,
                           RenderStats& stats) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  const bool full = f.quality.detail || f.cascades > 0;
  if (full) {
    meshFull_.use();
    mu_ = fullUniforms_;
  } else if (f.night > 0.0f && nightReady()) {
    meshNight_.use();
    mu_ = nightUniforms_;
  } else {
    meshPlain_.use();
    mu_ = plainUniforms_;
  }
  setMeshLight(f, viewProjection);
  // By mesh, so that the cars sharing one box bind it once; in gathered order within a mesh (the
  // sections of a batch in view are drawn in their order, as the whole batch would be).
  order_.clear();
  for (const DrawItem& item : f.items) order_.push_back(&item);
  // See-through meshes come last, blended over everything opaque and writing no depth.
  std::sort(order_.begin(), order_.end(), [](const DrawItem* a, const DrawItem* b) {
    const bool ta = a->color.w < 1.0f, tb = b->color.w < 1.0f;
    if (ta != tb) return tb;
    return a->mesh != b->mesh ? a->mesh < b->mesh : a < b;
  });
  MeshId bound = 0;
  float emissive = -1.0f;
  bool blending = false;
  for (const DrawItem* item : order_) {
    if (!blending && item->color.w < 1.0f) {
      blending = true;
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    const float e = item->emissive ? 1.0f : 0.0f;
    if (e != emissive) glUniform1f(mu_.emissive, emissive = e);
    issue(*item, mu_, bound, stats);
  }
  if (blending) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  glDisable(GL_CULL_FACE);
}

// Each cascade's casters into its part of the map.
// Whether last frame's far cascade still serves this frame: drawn the frame drawn before, for the
// same map, at most a tenth of a game second ago (not before a run of frames not drawn), and the
// eye within a hundredth of the cascade's width of where it was then.
bool GlBackend::farStillServes(const RenderFrame& f) const {
  if (!farInMap_ || farReused_ || f.cascades < 2 || far_.reach != f.cascade[1].reach ||
      farMapSize_ != f.quality.shadowMapSize || f.skyTime < farTime_ || f.skyTime - farTime_ > 0.1f)
    return false;
  const glm::vec4 then = far_.viewProjection * glm::vec4(f.eye, 1.0f);
  const glm::vec4 now = f.cascade[1].viewProjection * glm::vec4(f.eye, 1.0f);
  return glm::length(glm::vec2(then) - glm::vec2(now)) < 0.02f;
}

void GlBackend::drawShadowMap(const RenderFrame& f, RenderStats& stats) {
  const uint32_t before = stats.drawCalls;
  farReused_ = farStillServes(f);
  farInMap_ = false;
  for (int c = 0; c < f.cascades; ++c) {
    if (c == 1 && farReused_) {
      farInMap_ = true;
      break;
    }
    if (!shadowMap_.beginCascade(f, c, farReused_)) {
      farReused_ = false;
      break;
    }
    if (c == 1) {
      far_ = f.cascade[1];
      farMapSize_ = f.quality.shadowMapSize;
      farTime_ = f.skyTime;
      farInMap_ = true;
    }
    glUniform1f(depthUniforms_.time, f.skyTime);
    const size_t from = c == 0 ? 0 : f.nearCasters, to = c == 0 ? f.nearCasters : f.casters.size();
    MeshId bound = 0;
    for (size_t i = from; i < to; ++i) issue(f.casters[i], depthUniforms_, bound, stats);
  }
  shadowMap_.end(0, f.width, f.height);
  stats.shadowDrawCalls = stats.drawCalls - before;
}

void GlBackend::pushQuadVertex(glm::vec3 p, float u, float v, glm::vec3 c) {
  quads_.insert(quads_.end(), {p.x, p.y, p.z, u, v, c.x, c.y, c.z});
}

void GlBackend::streamQuads(RenderStats& stats) {
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads_.size() * sizeof(float)),
               quads_.data(), GL_STREAM_DRAW);
  const auto count = static_cast<GLsizei>(quads_.size() / 8);
  glDrawArrays(GL_TRIANGLES, 0, count);
  ++stats.drawCalls;
  stats.triangles += static_cast<uint64_t>(count / 3);
}

void GlBackend::drawShadows(const RenderFrame& f, const glm::mat4& viewProjection,
                            RenderStats& stats) {
  if (f.shadows.empty()) return;
  quads_.clear();
  for (const BlobShadow& b : f.shadows) {
    const glm::vec3 c[4] = {b.center - b.axisX - b.axisZ, b.center + b.axisX - b.axisZ,
                            b.center + b.axisX + b.axisZ, b.center - b.axisX + b.axisZ};
    const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i : {0, 1, 2, 0, 2, 3}) pushQuadVertex(c[i], uv[i][0], uv[i][1], glm::vec3(0.0f));
  }
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2.0f, -2.0f);
  glEnable(GL_BLEND);
  blob_.use();
  glUniformMatrix4fv(blobViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1f(blobStrength_, 0.5f);
  if (alphaShadows_) {
    // Alpha holds 1 - coverage (it was cleared to 1), so that putting it back is part of the
    // darkening pass, which covers only the blobs' rectangle: a masked clear of the whole window
    // would be one more full-screen pass for a software rasteriser (a masked clear is drawn as a
    // quad, with a shader of its own).
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glBlendEquation(GL_MIN);
    streamQuads(stats);
    glBlendEquation(GL_FUNC_ADD);
    // colour x (1 - coverage), alpha back to 1, only where blobs can have fallen.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBlendFuncSeparate(GL_ZERO, GL_DST_ALPHA, GL_ONE, GL_ZERO);
    scissorToShadows(f, viewProjection);
    shade_.use();
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    ++stats.drawCalls;
    ++stats.triangles;
  } else {
    // No alpha channel: darken directly (overlapping blobs darken twice).
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    streamQuads(stats);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
}

// The window rectangle around every blob's corners, a pixel wider; the whole window when a corner
// is at or behind the eye (its projection would be meaningless).
void GlBackend::scissorToShadows(const RenderFrame& f, const glm::mat4& viewProjection) {
  glm::vec2 lo(1.0f), hi(-1.0f);
  for (const BlobShadow& b : f.shadows)
    for (const glm::vec3& corner : {b.center - b.axisX - b.axisZ, b.center + b.axisX - b.axisZ,
                                    b.center + b.axisX + b.axisZ, b.center - b.axisX + b.axisZ}) {
      const glm::vec4 clip = viewProjection * glm::vec4(corner, 1.0f);
      if (clip.w <= 1e-4f) return;
      const glm::vec2 ndc = glm::vec2(clip) / clip.w;
      lo = glm::min(lo, ndc);
      hi = glm::max(hi, ndc);
    }
  const glm::vec2 size(static_cast<float>(f.width), static_cast<float>(f.height));
  const glm::ivec2 from = glm::clamp(glm::ivec2(glm::floor((lo * 0.5f + 0.5f) * size)) - 1,
                                     glm::ivec2(0), glm::ivec2(f.width, f.height));
  const glm::ivec2 to = glm::clamp(glm::ivec2(glm::ceil((hi * 0.5f + 0.5f) * size)) + 1,
                                   glm::ivec2(0), glm::ivec2(f.width, f.height));
  glEnable(GL_SCISSOR_TEST);
  glScissor(from.x, from.y, std::max(to.x - from.x, 0), std::max(to.y - from.y, 0));
}

void GlBackend::drawGlows(const RenderFrame& f, const glm::mat4& viewProjection,
                          RenderStats& stats) {
  if (f.glows.empty()) return;
  // Camera-facing: the view's right and up axes in world space.
  const glm::vec3 right(f.view[0][0], f.view[1][0], f.view[2][0]);
  const glm::vec3 up(f.view[0][1], f.view[1][1], f.view[2][1]);
  quads_.clear();
  for (const Glow& g : f.glows) {
    const glm::vec3 r = right * g.radius, u = up * g.radius;
    const glm::vec3 c[4] = {g.center - r - u, g.center + r - u, g.center + r + u, g.center - r + u};
    const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i : {0, 1, 2, 0, 2, 3}) pushQuadVertex(c[i], uv[i][0], uv[i][1], g.color);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glow_.use();
  glUniformMatrix4fv(glowViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  streamQuads(stats);
  glDisable(GL_BLEND);
}

void GlBackend::draw(const RenderFrame& f, RenderStats& stats) {
  stats.shadowDrawCalls = 0;
  if (f.hasCamera && f.cascades > 0) {
    drawShadowMap(f, stats);
  } else {
    farInMap_ = farReused_ = false;
  }
  target_.begin(f.width, f.height, f.quality);
  alphaShadows_ = windowAlpha_ || target_.offscreen();
  glViewport(0, 0, f.width, f.height);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // Under the sky's rows the clear colour shows where no land is: the sky's colour a little
  // below the horizon.
  const glm::vec3 clear = !f.hasCamera ? glm::vec3(0.0f)
                          : f.useSky   ? f.skyHorizon * 0.95f
                                       : f.clearColor;
  glClearColor(clear.x, clear.y, clear.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Scene colour never touches alpha: the shadow pass keeps its coverage there.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  if (f.hasCamera) {
    const glm::mat4 viewProjection = f.projection * f.view;
    drawMeshes(f, viewProjection, stats);
    drawSky(f, viewProjection, stats);
    if (f.quality.blobShadows) drawShadows(f, viewProjection, stats);
    if (!f.particles.empty()) {
      // Soft where they meet geometry: the opaque scene's depth, drawn so far, as a texture.
      const GLuint sceneDepth = target_.beginParticles();
      particles_.draw(f, viewProjection, sceneDepth, stats);
      target_.endParticles();
    }
    drawGlows(f, viewProjection, stats);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  target_.end(emptyVao_, stats);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  if (f.ui) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ui_.draw(*f.ui, f.fonts, f.width, f.height, f.uiScale, stats);
    glDisable(GL_BLEND);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindVertexArray(0);
}

bool GlBackend::readPixels(int& width, int& height, std::vector<uint8_t>& rgb, std::string& error) {
  const glm::ivec2 d = window_.drawableSize();
  width = d.x;
  height = d.y;
  if (width <= 0 || height <= 0) {
    error = "cannot read the frame: the window has no area";
    return false;
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom-up; PNG rows top-down.
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
    uint8_t* dst = &rgb[static_cast<size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<RenderBackend> createGlBackend(Window& window, std::string& error) {
  auto backend = std::make_unique<GlBackend>(window);
  if (!backend->init(error)) return nullptr;
  return backend;
}

}  // namespace sb
