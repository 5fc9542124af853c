#pragma once
// ResultDetails: what the result screen says beyond the outcome. For a failed level, why it
// failed and what to do about it (stored::kFailCause: "Wrong turn", "You ran the crossing" ...).
// For a completed one, the run's stars and figures (stored::kLast*: the speed at the stop point,
// the time over limits, the crossings waited out), and the best stars of that level, which it
// raises when this run beat them (stored::bestStarsKey; the level grid shows them). The money
// and the unlock stay GameOver's. Runs once when the scene starts. Main thread only.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Text;
}  // namespace sb

namespace game {

class ResultDetails : public sb::Component {
 public:
  static constexpr const char* kTypeName = "ResultDetails";
  static void describe(sb::TypeBuilder<ResultDetails>& t);

  sb::Ref<sb::Text> causeText;    // failed: what happened
  sb::Ref<sb::Text> tipText;      // failed: what to do next time
  sb::Ref<sb::Text> starsText;    // completed: "★★☆"
  sb::Ref<sb::Text> figuresText;  // completed: the run's figures
  sb::Ref<sb::Text> bestText;     // completed: the level's best stars

  void start() override;

 private:
  void showFailure();
  void showRun();
};

}  // namespace game
