#pragma once
// Camera: the eye the scene is drawn from, at its object's pose looking along its forward (+Z)
// axis. The first enabled camera on an active object (in scene order) renders; the cut-scene's
// shots switch by activating their camera objects.
//
// The background is a sky gradient (horizon to top, with the sun's glow) or, with `useSky` off, a
// flat `clearColor`. Distance fog fades geometry towards the horizon colour from `fogStart` to
// `fogEnd` metres; `fogEnd` at or below `fogStart` turns fog off. `clouds` (0 to 1) is how much
// of the sky a layer of clouds covers; the wind carries them along with game time, so a standing
// view still moves (and stands still while the game is paused).
//
// `fieldOfView` is the vertical angle. With `keepWidthBelow` set (an aspect, width / height), a
// window narrower than that aspect keeps the horizontal angle the camera has at that aspect
// instead: a tall or square window widens the picture's height, so what a shot frames from side
// to side stays in it.

#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace sb {

template <class T>
class TypeBuilder;
class RenderModule;

class Camera : public Component {
 public:
  static constexpr const char* kTypeName = "Camera";
  static void describe(TypeBuilder<Camera>& t);
  ~Camera() override;

  float fieldOfView = 60.0f;    // vertical, degrees
  float keepWidthBelow = 0.0f;  // aspect; 0: the vertical angle holds at every aspect
  float nearPlane = 0.3f;       // metres ("near" in scene files)
  float farPlane = 2000.0f;     // metres ("far")
  bool useSky = true;
  glm::vec3 skyTop{0.28f, 0.50f, 0.85f};
  glm::vec3 skyHorizon{0.78f, 0.86f, 0.93f};
  glm::vec3 clearColor{0.2f, 0.2f, 0.25f};
  float fogStart = 150.0f;
  float fogEnd = 900.0f;
  float clouds = 0.0f;

  // The vertical angle drawn in a window of this aspect (width / height), in degrees.
  float verticalFieldOfView(float aspect) const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class RenderModule;
  RenderModule* module_ = nullptr;
};

}  // namespace sb
