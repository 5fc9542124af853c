#include "platform/render/gl_shaders.h"

namespace sb::gl {

std::string shaderSource(const char* body) {
#ifdef SB_GLES
  std::string s =
      "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
      "precision mediump sampler2DShadow;\n";
#else
  std::string s = "#version 330 core\n";
#endif
  return s + body;
}

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_material;
uniform mat4 u_viewProjection;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform float u_time;  // game seconds
uniform vec4 u_material;         // a moving object's surface (surface.h)
uniform float u_vertexMaterial;  // 1: the surface is in the vertices (a static batch)
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec4 v_material;
out vec3 v_face;        // face coordinates in metres: the object's own axes at its size
out vec3 v_faceNormal;  // the normal in those axes
#ifdef SB_VERTEX_LIT
uniform vec4 u_color;
uniform float u_emissive;
out vec3 v_lightA;       // the light is v_lightA x the occlusion + v_lightB
out vec3 v_lightB;       // (emissive: the colour)
out float v_aboveFloor;  // metres above the floor the object stands on
flat out vec3 v_albedo;  // the diffuse colour (linear) and the face's normal, for the lamps: the
flat out vec3 v_facing;  // faces are flat, and flat values cost a software rasteriser nothing
#endif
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
  v_material = u_vertexMaterial > 0.5 ? a_material : u_material;
  vec3 size = vec3(length(u_model[0].xyz), length(u_model[1].xyz), length(u_model[2].xyz));
  v_face = a_position * size;
  v_faceNormal = a_normal;
  gl_Position = u_viewProjection * world;
#ifdef SB_VERTEX_LIT
  // Lit at the corners (the faces are flat); the darkening near the floor is the pixels'.
  vec3 base = u_color.rgb * v_color.rgb;
  vec3 n = normalize(v_normal);
  matteTerms(toLinear(base), v_material.y, skyLight(n), max(dot(n, u_toSun), 0.0), v_lightA,
             v_lightB);
  if (u_emissive > 0.5) v_lightB = base * 1.25;
  v_aboveFloor = world.y - v_material.w;
  v_albedo = toLinear(base) * (1.0 - 0.85 * v_material.y);
  v_facing = n;
#endif
}
)";

// The light shared by the mesh programs: linear light, the sky and ground hemisphere and the sun
// on a matte surface, the film curve back to sRGB, the distance fog.
const char* const kMeshLight = R"(
uniform vec3 u_toSun;
uniform vec3 u_sunColor;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
// sRGB and back with a gamma of 2: squares and square roots cost a software rasteriser far less
// than powers, and differ from the exact curve by less than the colours' own precision shows.
vec3 toLinear(vec3 c) { return c * c; }
// A filmic curve (fitted to the usual film response), then the display's gamma.
vec3 toneMap(vec3 x) {
  x = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  return sqrt(x);
}
vec3 skyLight(vec3 n) { return mix(u_ambient * vec3(0.55, 0.5, 0.45), u_ambient, 0.5 + 0.5 * n.y); }
// Darker in the metre above the floor the object stands on: where it meets the ground, the
// wheels under a body.
float occlusion(float aboveFloor) { return 0.55 + 0.45 * smoothstep(0.0, 1.2, aboveFloor); }
// The diffuse light on `albedo` (linear), `sun` the sun's share reaching it times its cosine, as
// a x the occlusion + b.
void matteTerms(vec3 albedo, float metal, vec3 sky, float sun, out vec3 a, out vec3 b) {
  vec3 c = albedo * (1.0 - 0.85 * metal);
  a = c * (sky + u_sunColor * (0.3 * sun));
  b = c * u_sunColor * (0.7 * sun);
}
vec3 matte(vec3 albedo, float metal, vec3 sky, float ao, float sun) {
  vec3 a, b;
  matteTerms(albedo, metal, sky, sun, a, b);
  return a * ao + b;
}
float fogAt(vec3 world) {
  if (u_fog.y <= u_fog.x) return 0.0;
  float f = clamp((distance(world, u_eye) - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
  return f * (2.0 - f);
}
// Lamps after dark (lamps.h): the light reaching a point at `world` with normal `n` from a spot's
// cone or all round, each lamp's falling off to nothing at its range; it lights the surface's
// diffuse colour. None by day (a count of 0).
uniform highp int u_lampCount;  // highp in both stages: ES wants one precision
uniform vec4 u_lampPosition[6];   // world position, range (m)
uniform vec4 u_lampColor[6];      // linear colour, cosine of the cone's half angle (-2: all round)
uniform vec3 u_lampDirection[6];  // a spot's axis
vec3 lampLight(vec3 world, vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < u_lampCount; ++i) {
    vec3 d = u_lampPosition[i].xyz - world;
    float d2 = dot(d, d) / (u_lampPosition[i].w * u_lampPosition[i].w);
    vec3 l = d * inversesqrt(max(dot(d, d), 1e-4));
    float w = clamp(1.0 - d2, 0.0, 1.0);
    float cone = smoothstep(u_lampColor[i].w, u_lampColor[i].w + 0.1, -dot(l, u_lampDirection[i]));
    sum += u_lampColor[i].rgb * (w * w / (1.0 + 8.0 * d2) * cone * max(dot(n, l), 0.0));
  }
  return sum;
}
)";

// The Low tier's pixels: the corners' light, darkened near the floor, tone-mapped and fogged. A
// software rasteriser's frame is mostly the mesh shader's pixels; lit at the corners they cost a
// fraction.
const char* const kMeshFragmentLit = R"(
in vec3 v_world;
in vec3 v_lightA;
in vec3 v_lightB;
in float v_aboveFloor;
flat in vec3 v_albedo;
flat in vec3 v_facing;
uniform vec4 u_color;
uniform float u_emissive;
layout(location = 0) out vec4 o_color;
#ifdef SB_NIGHT_WINDOWS
in vec3 v_face;
in vec3 v_faceNormal;
in vec4 v_material;
// A facade's window grid after dark (windowGrid, from the surfaces' detail): dark glass, some
// panes lit. Only Low's program for a level at night has it; by day Low's pixels stay plain.
vec3 withWindows(vec3 light) {
  int id = int(v_material.z + 0.5);
  if (id != 5 && id != 6 && id != 13) return light;
  vec2 uv = faceUv(v_face, v_faceNormal);
  vec3 albedo = v_albedo;
  float rough = 1.0, glow = 0.0;
  windowGrid(uv, length(fwidth(uv)), abs(v_faceNormal.y) < 0.5, albedo, rough, glow);
  return light * (albedo / max(v_albedo, vec3(1e-4))) + glow * vec3(1.6, 1.25, 0.7);
}
#endif
void main() {
  bool emissive = u_emissive > 0.5;
  vec3 light = v_lightA * occlusion(v_aboveFloor) + v_lightB;
  if (u_lampCount > 0) light += v_albedo * lampLight(v_world, v_facing);
#ifdef SB_NIGHT_WINDOWS
  if (!emissive) light = withWindows(light);
#endif
  vec3 c = emissive ? v_lightB : toneMap(light * 0.92);
  o_color = vec4(mix(c, u_fogColor, fogAt(v_world) * (emissive ? 0.4 : 1.0)), u_color.a);
}
)";

const char* const kMeshNightHead = R"(
#define SB_NIGHT_WINDOWS 1
uniform float u_night;
uniform float u_time;
)";

// Linear light per pixel (Medium and High; Low lights the corners: kMeshFragmentLit). The
// colours (sRGB) are made linear, lit by the sun (diffuse and a GGX highlight from the roughness,
// tinted by the colour for metals) through the shadow map's cascades, with the surfaces' detail,
// and by a sky and ground hemisphere, darkened by the occlusion; then tone-mapped back to sRGB and
// fogged towards the horizon's colour. Emissive surfaces skip the lighting and keep some of their
// colour through the fog.
const char* const kMeshFragmentHead = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec4 v_material;
in vec3 v_face;
in vec3 v_faceNormal;
uniform vec4 u_color;
uniform float u_emissive;
uniform float u_time;
uniform float u_night;   // 0 by day, 1 at night: lit windows
uniform float u_detail;  // 1: the surfaces' patterns are drawn
uniform float u_shadows;  // cascades in the shadow map, 0 without one
uniform mat4 u_shadowMatrix[2];  // world to each cascade's map coordinates and depth
uniform vec4 u_shadowInfo;  // near cascade's reach (m), texel size in x and y, far cascade's reach
uniform sampler2DShadow u_shadowMap;
layout(location = 0) out vec4 o_color;
)";

const char* const kMeshFragment = R"(
// The sun's share reaching this point, 0 to 1: four filtered taps of the nearer cascade that
// holds it, fading out at the far cascade's reach.
float sunShadow(vec3 n) {
  if (u_shadows < 0.5) return 1.0;
  float d = distance(v_world, u_eye);
  if (d > u_shadowInfo.w) return 1.0;
  int c = d < u_shadowInfo.x ? 0 : 1;
  // Pushed off the surface along its normal, further on the coarser cascade.
  vec3 p = v_world + n * (c == 0 ? 0.06 : 0.3);
  vec4 s = u_shadowMatrix[c] * vec4(p, 1.0);
  vec2 t = u_shadowInfo.yz;
  float lo = float(c) * 0.5 + t.x, hi = float(c) * 0.5 + 0.5 - t.x;
  float sum = 0.0;
  sum += texture(u_shadowMap, vec3(clamp(s.x - 0.7 * t.x, lo, hi), s.y - 0.7 * t.y, s.z));
  sum += texture(u_shadowMap, vec3(clamp(s.x + 0.7 * t.x, lo, hi), s.y - 0.7 * t.y, s.z));
  sum += texture(u_shadowMap, vec3(clamp(s.x - 0.7 * t.x, lo, hi), s.y + 0.7 * t.y, s.z));
  sum += texture(u_shadowMap, vec3(clamp(s.x + 0.7 * t.x, lo, hi), s.y + 0.7 * t.y, s.z));
  float fade = smoothstep(u_shadowInfo.w * 0.85, u_shadowInfo.w, d);
  return mix(sum * 0.25, 1.0, fade);
}
void main() {
  vec3 base = u_color.rgb * v_color.rgb;
  if (u_emissive > 0.5) {
    o_color = vec4(mix(base * 1.25, u_fogColor, fogAt(v_world) * 0.4), u_color.a);
    return;
  }
  vec3 albedo = toLinear(base);
  float rough = v_material.x;
  float metal = v_material.y;
  float glow = 0.0;
  int id = int(v_material.z + 0.5);
  if (u_detail > 0.5 && id > 0) detail(id, v_face, v_faceNormal, albedo, rough, glow);
  vec3 n = normalize(v_normal);
  vec3 v = normalize(u_eye - v_world);
  float ndl = max(dot(n, u_toSun), 0.0);
  float sun = ndl * sunShadow(n);
  vec3 sky = skyLight(n);
  float ao = occlusion(v_world.y - v_material.w);
  vec3 diffuse = matte(albedo, metal, sky, ao, sun);
  diffuse += albedo * (1.0 - 0.85 * metal) * lampLight(v_world, n);
  // GGX highlight, Schlick's Fresnel; capped so that thin shiny parts do not sparkle.
  vec3 h = normalize(u_toSun + v);
  float a = max(rough * rough, 0.02);
  float a2 = a * a;
  float ndh = max(dot(n, h), 0.0);
  float q = ndh * ndh * (a2 - 1.0) + 1.0;
  float dist = min(a2 / (3.14159 * q * q), 40.0);
  vec3 f0 = mix(vec3(0.04), albedo, metal);
  float m = 1.0 - max(dot(h, v), 0.0);
  float m2 = m * m;
  vec3 fres = f0 + (1.0 - f0) * (m2 * m2 * m);
  vec3 highlight = u_sunColor * (dist * 0.25 * sun) * fres;
  vec3 reflected = metal * albedo * sky * 0.6 * ao;
  vec3 lit = diffuse + highlight + reflected + glow * vec3(1.6, 1.25, 0.7);
  // Exposed a little under 1: the day's lit ground stays as bright as the sRGB colours say.
  o_color = vec4(mix(toneMap(lit * 0.92), u_fogColor, fogAt(v_world)), u_color.a);
}
)";

// Depth only, for the shadow map.
const char* const kDepthFragment = R"(
void main() {}
)";

// The scene's picture onto the window: copied, or smoothed along its edges (an FXAA-like filter:
// where the luminance changes across a pixel, it is blended with its neighbours along the edge).
// The picture is the window's size: the pixel and its diagonal neighbours are fetched whole
// (a software rasteriser fetches a texel for half the price of a filtered sample); only the taps
// along an edge, between pixels, are filtered.
const char* const kPostFragment = R"(
in vec2 v_ndc;
uniform sampler2D u_scene;
uniform vec2 u_texel;
uniform float u_smooth;
layout(location = 0) out vec4 o_color;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 texel(ivec2 p, ivec2 last) { return texelFetch(u_scene, clamp(p, ivec2(0), last), 0).rgb; }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 c = texelFetch(u_scene, p, 0).rgb;
  if (u_smooth < 0.5) {
    o_color = vec4(c, 1.0);
    return;
  }
  ivec2 last = textureSize(u_scene, 0) - 1;
  float lnw = luma(texel(p + ivec2(-1, 1), last)), lne = luma(texel(p + ivec2(1, 1), last));
  float lsw = luma(texel(p + ivec2(-1, -1), last)), lse = luma(texel(p + ivec2(1, -1), last));
  float lm = luma(c);
  float lmin = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float lmax = max(lm, max(max(lnw, lne), max(lsw, lse)));
  if (lmax - lmin < max(0.05, lmax * 0.12)) {
    o_color = vec4(c, 1.0);
    return;
  }
  vec2 uv = v_ndc * 0.5 + 0.5;
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
  float reduce = max((lnw + lne + lsw + lse) * 0.03125, 0.0078125);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * u_texel;
  vec3 a = 0.5 * (texture(u_scene, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(u_scene, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(u_scene, uv - dir * 0.5).rgb +
                             texture(u_scene, uv + dir * 0.5).rgb);
  float lb = luma(b);
  o_color = vec4((lb < lmin || lb > lmax) ? a : b, 1.0);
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
