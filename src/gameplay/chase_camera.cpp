#include "gameplay/chase_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "gameplay/game_manager.h"
#include "gameplay/look_rotation.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"

namespace game {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

// Grows `min`..`max` by the drawn bounds of `o` and what is under it, in the space `toSpace`
// maps world points into; the wreck's parts wait hidden, and the camera and emitters have none.
void addBounds(const sb::Object& o, const glm::mat4& toSpace, glm::vec3& min, glm::vec3& max,
               bool& found) {
  if (!o.activeInHierarchy()) return;
  const glm::mat4 m = toSpace * o.transform().localToWorld();
  for (const auto& c : o.components()) {
    glm::vec3 a, b;
    if (!c->enabled() || !c->localBounds(a, b)) continue;
    for (int k = 0; k < 8; ++k) {
      const glm::vec3 p(m * glm::vec4(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z, 1));
      min = found ? glm::min(min, p) : p;
      max = found ? glm::max(max, p) : p;
      found = true;
    }
  }
  for (const sb::Object* child : o.children()) addBounds(*child, toSpace, min, max, found);
}

}  // namespace

bool ChaseCamera::engineBounds(const sb::Object& engine, glm::vec3& min, glm::vec3& max) {
  bool found = false;
  addBounds(engine, glm::inverse(engine.transform().localToWorld()), min, max, found);
  return found;
}

void ChaseCamera::start() {
  gm_ = world().findObjectOfType<GameManager>();
}

float ChaseCamera::verticalFov() const {
  const auto* cam = object().getComponent<sb::Camera>();
  const auto* render = world().module<sb::RenderModule>();
  float aspect = 16.0f / 9.0f;
  if (render && render->lastFrame().height > 0)
    aspect = static_cast<float>(render->lastFrame().width) / render->lastFrame().height;
  return cam ? cam->verticalFieldOfView(aspect) : 50.0f;
}

void ChaseCamera::lateUpdate() {
  const float dt = world().deltaTime();
  if (!engine_ && gm_) engine_ = gm_->engine("ChaseCamera");
  const sb::Object* engine = engine_;
  if (!engine || dt <= 0.0f) return;
  if (object().parent() == engine)
    chase(*engine, dt);
  else
    aimAt(*engine, dt);
}

void ChaseCamera::chase(const sb::Object& engine, float dt) {
  if (measured_ != &engine) {
    // The camera rides on the engine: its own bounds (none) never count.
    if (!engineBounds(engine, min_, max_)) return;
    measured_ = &engine;
  }
  const sb::Transform& e = engine.transform();
  glm::vec3 forward = e.forward();
  forward.y = 0.0f;
  if (glm::length(forward) < 1e-4f) return;
  forward = glm::normalize(forward);
  const glm::vec3 at = e.position();
  // Far enough back that the rear of the engine's top is at the controls' edge.
  const float half = 0.5f * verticalFov() * kDegrees;
  const float below =
      pitch * kDegrees +
      std::atan(std::tan(half) * (1.0f - 2.0f * std::clamp(controlsShare, 0.0f, 0.45f)));
  const float back = clearance / std::tan(std::max(below, 5.0f * kDegrees));
  const glm::vec3 rear = at + forward * min_.z;
  const glm::vec3 across = glm::normalize(glm::cross(glm::vec3(0, 1, 0), forward));
  const glm::vec3 wanted =
      rear - forward * back + across * side + glm::vec3(0.0f, max_.y + clearance, 0.0f);
  // The way the view faces: from the camera's place towards the line ahead of the engine.
  glm::vec3 facing = at + forward * (max_.z + lookAhead) - wanted;
  facing.y = 0.0f;
  facing = glm::length(facing) > 1e-3f ? glm::normalize(facing) : forward;

  if (!chasing_ || glm::distance(at, lastEngine_) > 50.0f) {
    heading_ = facing;
    speed_ = 0.0f;
  } else {
    // The engine's speed over the last few frames: a stop shows at once, and the view of a
    // standing train stands still.
    speed_ += (glm::distance(at, lastEngine_) / dt - speed_) * 0.5f;
  }
  chasing_ = true;
  lastEngine_ = at;
  seconds_ += dt;
  // As far behind as the engine runs in `lag` seconds, and turning after it.
  heading_ = glm::normalize(heading_ +
                            (facing - heading_) * (1.0f - std::exp(-dt / std::max(lag, 0.01f))));
  const float pace = std::clamp(speed_ / std::max(topSpeed, 0.1f), 0.0f, 1.0f);
  const auto t = static_cast<float>(seconds_);
  const float swing = sway * pace * (std::sin(t * 0.9f) + 0.35f * std::sin(t * 2.3f + 1.0f));
  const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), heading_));
  transform().setPosition(wanted - forward * (lag * speed_) + right * swing);
  const glm::quat yaw = glm::angleAxis(std::atan2(heading_.x, heading_.z), glm::vec3(0, 1, 0));
  const glm::quat tilt = glm::angleAxis(pitch * kDegrees, glm::vec3(1, 0, 0));
  const glm::quat roll = glm::angleAxis(-0.01f * swing, glm::vec3(0, 0, 1));
  transform().setRotation(yaw * tilt * roll);
}

void ChaseCamera::aimAt(const sb::Object& engine, float dt) {
  // Just put in its place: it looks at the engine at once, then follows it.
  const float turn = chasing_ ? 1.0f : aimRate * dt;
  chasing_ = false;
  glm::vec3 lo, hi;
  const glm::vec3 centre =
      engineBounds(engine, lo, hi)
          ? glm::vec3(engine.transform().localToWorld() * glm::vec4(0.5f * (lo + hi), 1.0f))
          : engine.transform().position();
  if (auto look = lookRotation(centre - transform().position()))
    transform().setRotation(slerpClamped(transform().rotation(), *look, turn));
}

void ChaseCamera::describe(sb::TypeBuilder<ChaseCamera>& t) {
  t.field("pitch", &ChaseCamera::pitch);
  t.field("side", &ChaseCamera::side);
  t.field("lookAhead", &ChaseCamera::lookAhead);
  t.field("clearance", &ChaseCamera::clearance);
  t.field("controlsShare", &ChaseCamera::controlsShare);
  t.field("lag", &ChaseCamera::lag);
  t.field("sway", &ChaseCamera::sway);
  t.field("topSpeed", &ChaseCamera::topSpeed);
  t.field("aimRate", &ChaseCamera::aimRate);
}

}  // namespace game
