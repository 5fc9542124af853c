// The surfaces' detail patterns, computed in the mesh shader from face coordinates in metres (an
// object's own axes, scaled to its size, or world axes for static scenery): no images are
// shipped. Each pattern fades out as its features shrink below a couple of pixels (a cap on the
// frequency from the coordinates' screen-space derivatives), so that far ground does not shimmer.
// The ids are surface.cpp's.

#include "platform/render/gl_shaders.h"

namespace sb::gl {

// Supplies GLSL for a fragment shader that declares u_night and u_time; its detail() alters a
// material's albedo and roughness by pattern id. It projects the point onto the face picked by the
// normal's strongest axis, measures the pixel's footprint there, then runs one branch; an id
// without a branch changes nothing. keep() fades features: for a size of 0.06 m it gives 1 up to a
// footprint of 0.015 m and 0 from 0.042 m. glow starts at zero because windowGrid() returns
// without writing it on faces that are not walls. Branch numbers are surfaceId()'s results, so
// reordering the name table swaps patterns.
const char* const kSurfaceDetail = R"(
float hash21(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}
float vnoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash21(i), hash21(i + vec2(1.0, 0.0)), u.x),
             mix(hash21(i + vec2(0.0, 1.0)), hash21(i + vec2(1.0, 1.0)), u.x), u.y);
}
// How much of a pattern with features `size` metres across survives at this pixel: 1 while a
// feature spans several pixels, 0 once it is about one.
float keep(float size, float footprint) {
  return 1.0 - smoothstep(0.25, 0.7, footprint / size);
}
// A line pattern's darkening: 1 on the line (width `w` of the period), 0 between.
float lines(float x, float w) {
  float f = abs(fract(x) - 0.5);
  return 1.0 - smoothstep(0.5 - w, 0.5 - w * 0.5, f);
}
// The 2D coordinates on a face from its normal's strongest axis.
vec2 faceUv(vec3 p, vec3 n) {
  vec3 a = abs(n);
  if (a.y >= a.x && a.y >= a.z) return p.xz;
  return a.x > a.z ? vec2(p.z, p.y) : vec2(p.x, p.y);
}
// A facade's windows: 1.2 x 1.4 m every 3 m, floors 3 m apart; some are lit at night.
void windowGrid(vec2 uv, float fp, bool wall, inout vec3 albedo, inout float rough,
                inout float glow) {
  if (!wall) return;
  vec2 cell = uv / vec2(3.0, 3.0);
  vec2 f = fract(cell) - vec2(0.5, 0.55);
  // Edges blended over a pixel (the cell's screen-space footprint), so that they do not stair-step.
  vec2 w = max(fwidth(cell), vec2(1e-4)) * 0.75;
  vec2 a = abs(f);
  float inside = (1.0 - smoothstep(0.2 - w.x, 0.2 + w.x, a.x)) *
                 (1.0 - smoothstep(0.233 - w.y, 0.233 + w.y, a.y));
  float frame = (1.0 - smoothstep(0.24 - w.x, 0.24 + w.x, a.x)) *
                (1.0 - smoothstep(0.27 - w.y, 0.27 + w.y, a.y)) - inside;
  float k = keep(1.2, fp);
  float lit = step(0.45, hash21(floor(cell)));
  vec3 glassColour = vec3(0.010, 0.016, 0.026) * (1.0 + vnoise(floor(cell)));
  albedo = mix(albedo, mix(albedo * 0.6, glassColour, inside), (inside + frame) * k);
  rough = mix(rough, 0.15, inside * k);
  glow = inside * lit * u_night * (0.5 + 0.5 * k);
}
// Changes the albedo and roughness of surface `id`; `glow` is the light a lit window gives.
void detail(int id, vec3 p, vec3 n, inout vec3 albedo, inout float rough, out float glow) {
  glow = 0.0;
  vec2 uv = faceUv(p, n);
  float fp = length(fwidth(uv));
  bool wall = abs(n.y) < 0.5;
  if (id == 1) {  // grass: patches, tufts and blades
    float patches = vnoise(uv * 0.12) * 0.6 + vnoise(uv * 0.5) * 0.4;
    float tufts = vnoise(uv * 2.7) * keep(0.4, fp);
    float clumps = (vnoise(uv * 7.0) - 0.5) * keep(0.15, fp);
    float blades = (vnoise(uv * 19.0) - 0.5) * keep(0.055, fp);
    albedo *= 0.78 + 0.34 * patches + 0.22 * (tufts - 0.5) + 0.45 * clumps + 0.6 * blades;
    albedo.r *= 0.92 + 0.16 * vnoise(uv * 0.07 + 3.1);
  } else if (id == 2) {  // ballast: stones
    float k = keep(0.06, fp);
    float stone = vnoise(uv * 16.0);
    float grit = hash21(floor(uv * 40.0));
    albedo *= 1.0 + k * (0.5 * (stone - 0.5) + 0.2 * (grit - 0.5)) + 0.15 * (vnoise(uv * 1.3) - 0.5);
  } else if (id == 3) {  // wood: grain along the longer face axis
    float along = abs(n.y) > 0.5 ? uv.x + uv.y : uv.x;
    float g = sin((along + vnoise(uv * 3.0) * 0.6) * 60.0) * 0.5 + 0.5;
    albedo *= 0.86 + 0.22 * g * keep(0.03, fp) + 0.12 * (vnoise(uv * 2.0) - 0.5);
  } else if (id == 4) {  // asphalt: speckle and wear
    albedo *= 0.92 + 0.16 * vnoise(uv * 0.6) +
              0.22 * (hash21(floor(uv * 30.0)) - 0.5) * keep(0.05, fp);
  } else if (id == 5) {  // brick: courses 7.5 cm, bricks 25 cm, offset every other course
    vec2 b = uv / vec2(0.25, 0.075);
    float row = floor(b.y);
    b.x += 0.5 * mod(row, 2.0);
    float mortar = max(lines(b.y + 0.5, 0.1), lines(b.x + 0.5, 0.05)) * keep(0.075, fp);
    float tone = hash21(vec2(floor(b.x), row)) - 0.5;
    albedo *= mix(1.0 + 0.22 * tone * keep(0.2, fp), 1.35, mortar);
    windowGrid(uv, fp, wall, albedo, rough, glow);
  } else if (id == 6) {  // concrete: cast panels and stains
    float seams = max(lines(uv.x / 1.5 + 0.5, 0.02), lines(uv.y / 1.5 + 0.5, 0.02)) * keep(0.2, fp);
    albedo *= (0.9 + 0.2 * vnoise(uv * 0.8)) * (1.0 - 0.25 * seams);
    windowGrid(uv, fp, wall, albedo, rough, glow);
  } else if (id == 7) {  // roof: rows of tiles
    float rows = lines(uv.y / 0.3 + uv.x * 0.0, 0.12) * keep(0.3, fp);
    albedo *= (0.9 + 0.18 * hash21(floor(uv / vec2(0.25, 0.3)))) * (1.0 - 0.3 * rows);
  } else if (id == 8) {  // bark: furrows up the trunk
    albedo *= 0.75 + 0.4 * vnoise(vec2(uv.x * 18.0, uv.y * 2.0)) * keep(0.05, fp);
  } else if (id == 9) {  // leaves: clumps in light and shade
    float clump = vnoise(p.xz * 1.6 + p.y * 1.3) * 0.6 + vnoise(p.xy * 4.0) * 0.4 * keep(0.2, fp);
    albedo *= 0.7 + 0.55 * clump;
  } else if (id == 10) {  // panel: a body's panel lines every 1.6 m along and 0.9 m up
    float seams = max(lines(uv.x / 1.6, 0.015), lines(uv.y / 0.9 + 0.3, 0.02)) * keep(0.08, fp);
    albedo *= 1.0 - 0.35 * seams;
  } else if (id == 11) {  // glass: the sky mirrored darker at the top
    albedo = mix(albedo, albedo * 0.6, clamp(fract(uv.y * 0.5), 0.0, 1.0));
    rough = min(rough, 0.15);
  } else if (id == 12) {  // water: ripples
    albedo *= 0.9 + 0.2 * vnoise(uv * 1.5 + vec2(u_time * 0.2, 0.0));
    rough = min(rough, 0.2);
  } else if (id == 13) {
    windowGrid(uv, fp, wall, albedo, rough, glow);
  }
}
)";

}  // namespace sb::gl
