#pragma once
// ChaseCamera: the driving camera, on the scene's main camera. While the camera rides on the
// engine (GameManager mounts it there) it frames the engine and the coach behind it from behind
// and above, with the line ahead in the upper half of the picture. The framing follows the
// engine's own drawn bounds, measured when it first chases an engine (a longer or taller model
// is framed as well): the camera stands `clearance` metres above the engine's top, and as far
// behind its rear as keeps the whole engine above the driving controls (the bottom
// `controlsShare` of the picture) when looking `pitch` degrees down; `side` metres off the line,
// turned towards the line `lookAhead` metres ahead of the engine, so that the engine's side
// shows and the coaches' roofs run off to a corner instead of filling the picture. It trails that
// place by as far as the engine runs in `lag` seconds (so further behind the faster the train
// runs, and back in place the moment it stops), turns a little after it in curves, and sways
// side to side by up to `sway` metres at `topSpeed`.
//
// Off the engine (a mishap's fixed view) it stays where it was put, looks at the engine at once,
// then turns at `aimRate` a second to keep it in the middle of the picture.
//
// Writes only its own object's pose, after every frame's updates, from game time: the drive is
// the same with it or without it, and it stands still while the game is paused.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
}

namespace game {

class GameManager;

class ChaseCamera : public sb::Component {
 public:
  static constexpr const char* kTypeName = "ChaseCamera";
  static void describe(sb::TypeBuilder<ChaseCamera>& t);

  float pitch = 18.0f;         // degrees below the horizon
  float side = 4.0f;           // metres to the right of the line, to see the engine's side
  float lookAhead = 80.0f;     // metres ahead of the engine the view is turned towards
  float clearance = 10.5f;     // metres above the engine's top
  float controlsShare = 0.3f;  // of the picture's height, from its bottom
  float lag = 0.2f;            // seconds
  float sway = 0.25f;          // metres at topSpeed
  float topSpeed = 25.0f;      // m/s
  float aimRate = 3.0f;        // share of the remaining turn a second, off the engine

  // The engine's drawn bounds in its own axes (without its camera and its hidden wreck parts);
  // false when nothing under it is drawn.
  static bool engineBounds(const sb::Object& engine, glm::vec3& min, glm::vec3& max);

  void start() override;
  void lateUpdate() override;

 private:
  void chase(const sb::Object& engine, float dt);
  void aimAt(const sb::Object& engine, float dt);
  float verticalFov() const;

  GameManager* gm_ = nullptr;
  const sb::Object* engine_ = nullptr;    // the stored train's, found once
  const sb::Object* measured_ = nullptr;  // the engine whose bounds are below
  glm::vec3 min_{0.0f}, max_{0.0f};
  bool chasing_ = false;  // placed on the engine last frame
  glm::vec3 heading_{0.0f, 0.0f, 1.0f};
  glm::vec3 lastEngine_{0.0f};
  float speed_ = 0.0f;
  double seconds_ = 0.0;
};

}  // namespace game
