#pragma once
// Animator: boolean parameters driving two kinds of content-authored motion, stepped by the
// AnimModule in frame step 5 (after tweens) with scaled game time.
//
//   pose    while `parameter` is true the target (a child, or this object when `target` is
//           unset) moves from its "off" pose to its "on" pose (local position and rotation) over
//           `duration` seconds, and back while it is false; eased at both ends. A crossing
//           barrier: parameter "IsDown", off = raised, on = lowered.
//   blink   while `blinkParameter` is true the `blinkTargets` flash: every half `blinkPeriod`
//           the even-numbered targets and the odd-numbered ones swap between active and
//           inactive (a single target just goes on and off). When the parameter drops, all of
//           them go dark. Crossing lamps.
// Either part is off while its parameter name is empty.
//
// Parameters can be set at any time, also while the animator is disabled; the values are kept.
// A disabled animator (or one on an inactive object) does nothing. When it first animates, the
// pose jumps to the one its parameter asks for; from then on it moves at the set pace.
// Names in `parameters` (and the two above) are the declared ones: setting any other is logged
// (and still kept), which catches a misspelt name in a scene binding.

#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {

class Animator : public Component {
 public:
  static constexpr const char* kTypeName = "Animator";

  // Sets a boolean parameter.
  void setBool(const std::string& name, bool value);
  // A parameter's value; false for one never set.
  bool getBool(const std::string& name) const;
  // Binding forms of setBool.
  void setTrue(const std::string& name) { setBool(name, true); }
  void setFalse(const std::string& name) { setBool(name, false); }

  // Where the pose transition stands: 0 off, 1 on.
  float poseProgress() const { return progress_; }

  // One step of `dt` seconds; the AnimModule's call, only while enabled and active.
  void animate(float dt);

  void awake() override;
  static void describe(TypeBuilder<Animator>& t);

  // --- Content -------------------------------------------------------------------------------
  std::vector<std::string> parameters;
  std::string parameter;
  Ref<Object> target;
  glm::vec3 offPosition{0.0f};
  glm::quat offRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 onPosition{0.0f};
  glm::quat onRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float duration = 1.0f;
  std::string blinkParameter;
  std::vector<Ref<Object>> blinkTargets;
  float blinkPeriod = 1.0f;

 private:
  bool declared(const std::string& name) const;
  void stepPose(float dt);
  void stepBlink(float dt);
  void showBlinkPhase(int phase);

  std::vector<std::pair<std::string, bool>> values_;
  bool primed_ = false;     // the pose has been written once
  bool hadTarget_ = false;  // `target` has been seen set
  float progress_ = 0.0f;
  bool blinking_ = false;
  double blinkTime_ = 0.0;  // seconds since the blink began
  int blinkPhase_ = -1;     // the phase last shown
};

}  // namespace sb
