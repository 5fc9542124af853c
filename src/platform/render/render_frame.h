#pragma once
// RenderFrame: everything one frame draws, gathered by the RenderModule from the world and handed
// to the backend. Plain data, no GPU handles other than mesh ids; the vectors are reused from
// frame to frame so that gathering does not allocate after warm-up.

#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/quality.h"
#include "platform/render/shadow_cascades.h"

namespace sb {

class TextMeasurer;
class UIDrawList;

// A mesh uploaded to the backend; 0 is "none".
using MeshId = uint32_t;

// One draw of an uploaded mesh, or of `indexCount` of its indices from `firstIndex` when
// `indexCount` is not 0 (the sections of a static batch in view). Static batches are drawn with an
// identity model matrix and white colour (their colours are baked into the vertices).
struct DrawItem {
  MeshId mesh = 0;
  uint32_t firstIndex = 0, indexCount = 0;
  glm::mat4 model{1.0f};
  glm::mat3 normalMatrix{1.0f};
  glm::vec4 color{1.0f};
  bool emissive = false;
  // The surface (surface.h), or the vertices' own (a static batch).
  glm::vec4 material{0.8f, 0.0f, 0.0f, -1e4f};
  bool vertexMaterial = false;
};

// A soft shadow patch on the ground under a moving object: a quad centred at `center`, spanned by
// the half-axes `axisX` and `axisZ` (horizontal, world space).
struct BlobShadow {
  glm::vec3 center{0.0f};
  glm::vec3 axisX{0.5f, 0.0f, 0.0f};
  glm::vec3 axisZ{0.0f, 0.0f, 0.5f};
};

// A lamp's glow: a camera-facing halo at `center` of `radius` metres.
struct Glow {
  glm::vec3 center{0.0f};
  float radius = 1.0f;
  glm::vec3 color{1.0f};
};

// A lamp's halo, a little larger than the lamp.
inline Glow glowOf(glm::vec3 lo, glm::vec3 hi, glm::vec3 color) {
  return {0.5f * (lo + hi), 1.2f * glm::length(hi - lo) + 0.3f, color};
}

// A particle as drawn: a round camera-facing sprite `size` metres across, turned by `spin` in the
// view, `color` with its alpha (the camera's near fade included); nothing shows below `floor`
// (world height), and it thins within its radius above it. Additive ones glow (sparks).
struct ParticleSprite {
  glm::vec3 center{0.0f};
  float size = 1.0f;
  glm::vec4 color{1.0f};
  float spin = 0.0f;
  float floor = -1.0e9f;
  bool additive = false;
};

// A lamp lighting this frame (lamps.h): its light reaches `range` metres from `position`; a spot
// shines along `direction` within the cone whose half angle's cosine is `coneCos` (-2: all round).
// `color` is linear, with the lamp's intensity, the night and its fade in it.
struct LampLight {
  glm::vec3 position{0.0f};
  float range = 1.0f;
  glm::vec3 color{0.0f};
  float coneCos = -2.0f;
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// Lamps lit at once at most (the mesh shader's arrays).
inline constexpr int kMaxLamps = 6;

struct RenderFrame {
  int width = 0, height = 0;  // drawable pixels
  float uiScale = 1.0f;       // drawable pixels per window pixel (high-DPI)
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 eye{0.0f};
  bool useSky = true;
  glm::vec3 skyTop{0.3f, 0.5f, 0.85f};
  glm::vec3 skyHorizon{0.8f, 0.86f, 0.93f};
  glm::vec3 clearColor{0.0f};
  float fogStart = 0.0f, fogEnd = 0.0f;  // fog off when fogEnd <= fogStart
  float clouds = 0.0f;                   // the sky's cloud cover, 0 to 1
  float skyTime = 0.0f;                  // game seconds, for the clouds' drift
  glm::vec3 toSun{0.0f, 1.0f, 0.0f};     // unit vector towards the light
  glm::vec3 sunColor{1.0f};
  glm::vec3 ambient{0.4f};
  bool hasCamera = false;  // without a camera only the background and the UI are drawn
  float night = 0.0f;      // 0 by day, 1 at night (lit windows), from the sun's height
  LampLight lamps[kMaxLamps];
  int lampCount = 0;  // of lamps[] lighting this frame (none by day)
  QualitySettings quality;
  // The sun's shadow cascades (quality.cascades of them when there is a camera) and what casts
  // into them: casters[0, nearCasters) into the first, the rest into the second.
  int cascades = 0;
  ShadowCascade cascade[2];
  std::vector<DrawItem> casters;
  size_t nearCasters = 0;

  std::vector<DrawItem> items;  // opaque, lit and emissive
  std::vector<BlobShadow> shadows;
  std::vector<Glow> glows;
  // Blended ones far to near, then the additive ones.
  std::vector<ParticleSprite> particles;
  const UIDrawList* ui = nullptr;
  // The UI's text measurer, whose open faces the painter draws with: text is drawn in the face it
  // was measured in, and no font is searched for or opened twice. Null lets the painter find the
  // faces itself.
  TextMeasurer* fonts = nullptr;

  void clearLists() {
    items.clear();
    shadows.clear();
    glows.clear();
    particles.clear();
    casters.clear();
    nearCasters = 0;
    cascades = 0;
    lampCount = 0;
    ui = nullptr;
    fonts = nullptr;
  }
};

// What the last frame cost. CPU time covers gathering and issuing the frame (including the
// buffer swap); draw calls and triangles count every draw the backend issued.
struct RenderStats {
  uint32_t drawCalls = 0;        // every pass's
  uint32_t shadowDrawCalls = 0;  // of which the shadow map's
  uint64_t triangles = 0;
  double cpuMs = 0.0;
  uint32_t staticBatches = 0;  // batches uploaded after the last scene load
  uint32_t dynamicDraws = 0;   // objects drawn individually this frame
  uint64_t framesShown = 0;    // frames drawn and shown since start
};

}  // namespace sb
