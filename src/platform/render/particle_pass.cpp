#include "platform/render/particle_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_shaders.h"

namespace sb {

namespace {

// position 3, corner 2 (-1..1), colour 4, floor and radius 2.
constexpr int kFloats = 11;

const char* const kParticleVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_corner;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_floor;  // world height nothing shows below, sprite radius
uniform mat4 u_viewProjection;
out vec3 v_world;
out vec2 v_corner;
out vec4 v_color;
out vec2 v_floor;
void main() {
  v_world = a_position;
  v_corner = a_corner;
  v_color = a_color;
  v_floor = a_floor;
  gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// A round puff, thickest in its middle and fading to nothing at its rim, lit a little more on
// top than below; it thins as it comes down to its floor (no hard line where it meets the
// ground) and fades into the distance fog as meshes do. Additive sprites glow instead.
// Where the scene's depth is at hand it also thins as it comes within its radius of whatever
// opaque lies behind it (a wall, a tree, a train), so that a flat sprite crossing a
// surface shows no hard line there; and it is hidden by what lies in front (the framebuffer may
// have no depth of its own then).
const char* const kParticleFragment = R"(
in vec3 v_world;
in vec2 v_corner;
in vec4 v_color;
in vec2 v_floor;
uniform highp sampler2D u_depth;  // the opaque scene's window depth, 0..1
uniform vec3 u_depthRange;        // near and far (metres); 1 when u_depth is the scene's, else 0
uniform vec3 u_eye;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
uniform vec3 u_light;  // sun and sky light on a cloud-like surface, 0..1
uniform float u_additive;
layout(location = 0) out vec4 o_color;
// Metres from the eye along the view of window depth `d` (the camera's projection undone).
float viewDepth(float d) {
  float n = u_depthRange.x, f = u_depthRange.y;
  return 2.0 * n * f / (f + n - (2.0 * d - 1.0) * (f - n));
}
void main() {
  float r2 = dot(v_corner, v_corner);
  if (r2 >= 1.0) discard;
  float edge = 1.0 - sqrt(r2);
  float a = v_color.a * edge * edge * (3.0 - 2.0 * edge);
  a *= clamp((v_world.y - v_floor.x) / max(v_floor.y, 0.01), 0.0, 1.0);
  if (u_depthRange.z > 0.5) {
    float behind = viewDepth(texelFetch(u_depth, ivec2(gl_FragCoord.xy), 0).r);
    float gap = clamp((behind - viewDepth(gl_FragCoord.z)) / max(v_floor.y, 0.01), 0.0, 1.0);
    a *= gap * gap * (3.0 - 2.0 * gap);
  }
  if (a <= 0.002) discard;
  if (u_additive > 0.5) {
    o_color = vec4(v_color.rgb * a, 1.0);
    return;
  }
  vec3 c = v_color.rgb * u_light * (0.8 + 0.25 * v_corner.y);
  if (u_fog.y > u_fog.x) {
    float fog = clamp((distance(v_world, u_eye) - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
    c = mix(c, u_fogColor, fog * (2.0 - fog));
  }
  o_color = vec4(c, a);
}
)";

// The camera's near and far planes, metres, from its projection (a left-handed one with depth
// -1..1: z' = a z + b, w = z).
glm::vec2 planesOf(const glm::mat4& projection) {
  const float a = projection[2][2], b = projection[3][2];
  return {-b / (1.0f + a), -b / (a - 1.0f)};
}

}  // namespace

ParticlePass::~ParticlePass() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void ParticlePass::start() {
  program_.start(kParticleVertex, kParticleFragment);
}

bool ParticlePass::finish(std::string& error) {
  if (!program_.finish(error)) return false;
  viewProjection_ = program_.uniform("u_viewProjection");
  eye_ = program_.uniform("u_eye");
  fogColor_ = program_.uniform("u_fogColor");
  fog_ = program_.uniform("u_fog");
  light_ = program_.uniform("u_light");
  additive_ = program_.uniform("u_additive");
  depth_ = program_.uniform("u_depth");
  depthRange_ = program_.uniform("u_depthRange");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloats * sizeof(float);
  const int sizes[4] = {3, 2, 4, 2};
  size_t offset = 0;
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += static_cast<size_t>(sizes[i]);
  }
  glBindVertexArray(0);
  return true;
}

void ParticlePass::push(const ParticleSprite& s, glm::vec3 right, glm::vec3 up) {
  // The view's axes turned by the sprite's spin, to the size of its radius.
  const float r = 0.5f * s.size, c = std::cos(s.spin) * r, n = std::sin(s.spin) * r;
  const glm::vec3 a = right * c + up * n, b = up * c - right * n;
  const glm::vec3 corner[4] = {s.center - a - b, s.center + a - b, s.center + a + b,
                               s.center - a + b};
  const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i : {0, 1, 2, 0, 2, 3}) {
    const glm::vec3& p = corner[i];
    vertices_.insert(vertices_.end(), {p.x, p.y, p.z, uv[i][0], uv[i][1], s.color.x, s.color.y,
                                       s.color.z, s.color.w, s.floor, r});
  }
}

void ParticlePass::stream(size_t from, size_t to, RenderStats& stats) {
  if (to <= from) return;
  const auto first = static_cast<GLint>(from * 6), count = static_cast<GLsizei>((to - from) * 6);
  glDrawArrays(GL_TRIANGLES, first, count);
  ++stats.drawCalls;
  stats.triangles += static_cast<uint64_t>(count / 3);
}

void ParticlePass::bindDepth(const RenderFrame& f, GLuint sceneDepth) {
  const glm::vec2 planes = planesOf(f.projection);
  glUniform3f(depthRange_, planes.x, planes.y, sceneDepth ? 1.0f : 0.0f);
  glUniform1i(depth_, 2);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, sceneDepth);
  glActiveTexture(GL_TEXTURE0);
}

void ParticlePass::draw(const RenderFrame& f, const glm::mat4& viewProjection, GLuint sceneDepth,
                        RenderStats& stats) {
  if (f.particles.empty()) return;
  const glm::vec3 right(f.view[0][0], f.view[1][0], f.view[2][0]);
  const glm::vec3 up(f.view[0][1], f.view[1][1], f.view[2][1]);
  vertices_.clear();
  for (const ParticleSprite& s : f.particles) push(s, right, up);
  const auto firstAdditive =
      static_cast<size_t>(std::find_if(f.particles.begin(), f.particles.end(),
                                       [](const ParticleSprite& s) { return s.additive; }) -
                          f.particles.begin());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  program_.use();
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(eye_, 1, glm::value_ptr(f.eye));
  glUniform3fv(fogColor_, 1, glm::value_ptr(f.useSky ? f.skyHorizon : f.clearColor));
  glUniform2f(fog_, f.fogStart, f.fogEnd);
  const glm::vec3 light =
      glm::min(f.ambient + f.sunColor * (0.35f + 0.65f * std::max(f.toSun.y, 0.0f)), glm::vec3(1));
  glUniform3fv(light_, 1, glm::value_ptr(light));
  bindDepth(f, sceneDepth);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
               vertices_.data(), GL_STREAM_DRAW);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUniform1f(additive_, 0.0f);
  stream(0, firstAdditive, stats);
  glBlendFunc(GL_ONE, GL_ONE);
  glUniform1f(additive_, 1.0f);
  stream(firstAdditive, f.particles.size(), stats);
  glDisable(GL_BLEND);
  // Unbound again: the same texture is the depth the next passes draw into.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
}

}  // namespace sb
