#include "platform/render/gl_shaders.h"

namespace sb::gl {

std::string shaderSource(const char* body) {
#ifdef SB_GLES
  std::string s = "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
#else
  std::string s = "#version 330 core\n";
#endif
  return s + body;
}

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform float u_time;  // game seconds
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  // A static mesh that sways carries 1 + its sway in its colour's alpha: it bends in gusts that
  // roll across the land, more the higher the vertex.
  float sway = a_color.a - 1.0;
  if (sway > 0.0) {
    float gust = sin(u_time * 1.3 + 0.045 * (world.x + world.z)) +
                 0.35 * sin(u_time * 3.1 + 0.13 * world.x);
    float h = clamp(world.y / 10.0, 0.0, 1.6);
    world.xz += vec2(0.8, 0.6) * (sway * gust * h * h);
  }
  v_world = world.xyz;
  v_normal = u_normalMatrix * a_normal;
  v_color = vec4(a_color.rgb, 1.0);
  gl_Position = u_viewProjection * world;
}
)";

// Sun (Lambert, softened a little so that faces just past the terminator are not black), a sky
// and ground hemisphere fill, then distance fog towards the horizon. Emissive surfaces skip the
// lighting and keep some of their colour through the fog.
const char* const kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
uniform vec4 u_color;
uniform float u_emissive;
uniform vec3 u_toSun;
uniform vec3 u_sunColor;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
layout(location = 0) out vec4 o_color;
void main() {
  vec3 base = u_color.rgb * v_color.rgb;
  vec3 n = normalize(v_normal);
  float sun = max(dot(n, u_toSun), 0.0);
  vec3 fill = mix(u_ambient * vec3(0.55, 0.5, 0.45), u_ambient, 0.5 + 0.5 * n.y);
  vec3 lit = base * (fill + u_sunColor * sun);
  vec3 c = mix(lit, base * 1.25, u_emissive);
  float fog = 0.0;
  if (u_fog.y > u_fog.x) {
    fog = clamp((distance(v_world, u_eye) - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
    fog = fog * (2.0 - fog) * (1.0 - 0.6 * u_emissive);
  }
  o_color = vec4(mix(c, u_fogColor, fog), u_color.a);
}
)";

// A triangle over the whole window, on the far plane (depth 1, where nothing has been drawn).
const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_eye;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_toSun;
uniform vec3 u_sunColor;
uniform vec2 u_clouds;  // cover (0 to 1), game seconds
layout(location = 0) out vec4 o_color;
float hash(vec2 p) {
  return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x),
             mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
// A layer of clouds 600 m up, drifting with the wind; thinned towards the horizon.
float cloudAt(vec3 dir) {
  if (u_clouds.x <= 0.0 || dir.y <= 0.02) return 0.0;
  vec2 p = (u_eye.xz + dir.xz * (600.0 - u_eye.y) / dir.y) / 900.0;
  p += vec2(0.011, 0.004) * u_clouds.y;
  float n = noise(p) * 0.55 + noise(p * 2.3 + 7.1) * 0.3 + noise(p * 5.1 + 3.7) * 0.15;
  float d = smoothstep(1.0 - u_clouds.x, 1.0 - u_clouds.x + 0.25, n);
  return d * smoothstep(0.02, 0.18, dir.y);
}
void main() {
  vec4 far = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - u_eye);
  float up = dir.y;
  vec3 c = up >= 0.0 ? mix(u_horizon, u_top, pow(clamp(up, 0.0, 1.0), 0.6))
                     : mix(u_horizon, u_horizon * 0.82, clamp(-up * 4.0, 0.0, 1.0));
  float s = max(dot(dir, u_toSun), 0.0);
  c += u_sunColor * (pow(s, 900.0) * 1.5 + pow(s, 12.0) * 0.18);
  c = mix(c, vec3(0.97, 0.98, 1.0), cloudAt(dir) * 0.85);
  o_color = vec4(c, 1.0);
}
)";

const char* const kBlobVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec3 a_color;
uniform mat4 u_viewProjection;
out vec2 v_uv;
out vec3 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Coverage of a soft rounded rectangle, as 1 - coverage: kept as the minimum over blobs in the
// alpha channel so that overlapping shadows do not darken twice, or multiplied into the colour
// where there is no alpha channel.
const char* const kBlobFragment = R"(
in vec2 v_uv;
in vec3 v_color;
uniform float u_strength;
layout(location = 0) out vec4 o_color;
void main() {
  float d = length(max(abs(v_uv) - vec2(0.55), vec2(0.0))) / 0.45;
  float a = (1.0 - smoothstep(0.0, 1.0, d)) * u_strength;
  o_color = vec4(1.0 - a);
}
)";

// Blended as colour x alpha, alpha x 0 + 1: darkens by the coverage and leaves the window opaque
// (the colour it writes is multiplied by 0). It reads v_ndc as the sky does: a software rasteriser
// compiles triangle-setup code for each set of interpolated inputs on first use, uncached (a few
// ms each on the first frame), and the same inputs share it.
const char* const kShadeFragment = R"(
in vec2 v_ndc;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(v_ndc, 0.0, 1.0); }
)";

const char* const kGlowFragment = R"(
in vec2 v_uv;
in vec3 v_color;
layout(location = 0) out vec4 o_color;
void main() {
  float r = clamp(1.0 - length(v_uv), 0.0, 1.0);
  o_color = vec4(v_color * (r * r * 0.55), 1.0);
}
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_shape;
layout(location = 3) in vec4 a_fill;
layout(location = 4) in vec4 a_outline;
layout(location = 5) in vec3 a_uvMode;
uniform vec2 u_viewport;
out vec2 v_local;
flat out vec4 v_shape;
flat out vec4 v_fill;
flat out vec4 v_outline;
out vec3 v_uvMode;
void main() {
  v_local = a_local;
  v_shape = a_shape;
  v_fill = a_fill;
  v_outline = a_outline;
  v_uvMode = a_uvMode;
  vec2 ndc = a_position / u_viewport * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Rounded rectangles from their signed distance (in pixels), with an outline inside the edge;
// text from the glyph atlas's coverage. Shape and colours are the same at every corner of a quad,
// so they are flat: the same values, without per-pixel interpolation.
const char* const kUiFragment = R"(
in vec2 v_local;
flat in vec4 v_shape;
flat in vec4 v_fill;
flat in vec4 v_outline;
in vec3 v_uvMode;
uniform sampler2D u_atlas;
layout(location = 0) out vec4 o_color;
void main() {
  if (v_uvMode.z > 0.5) {
    float a = texture(u_atlas, v_uvMode.xy).r;
    o_color = vec4(v_fill.rgb, v_fill.a * a);
    return;
  }
  float r = min(v_shape.z, min(v_shape.x, v_shape.y));
  vec2 q = abs(v_local) - v_shape.xy + vec2(r);
  float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
  float coverage = clamp(0.5 - d, 0.0, 1.0);
  vec4 c = v_fill;
  if (v_shape.w > 0.0) c = mix(v_outline, v_fill, clamp(0.5 - (d + v_shape.w), 0.0, 1.0));
  o_color = vec4(c.rgb, c.a * coverage);
}
)";

}  // namespace sb::gl
