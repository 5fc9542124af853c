#pragma once
// VideoOffer: shows a screen's "WATCH VIDEO" buttons only while a rewarded video can really be
// shown (myAdManager::canShowRewardedVideo: the remote ad switch on and a network with a video
// ready), so the button never sits there doing nothing. Checked every frame, because the switch
// and the networks answer some time after the screen opens. Sits on an object that stays active
// (the buttons it hides cannot carry it). Main thread only.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
}  // namespace sb

namespace game {

class VideoOffer : public sb::Component {
 public:
  static constexpr const char* kTypeName = "VideoOffer";
  static void describe(sb::TypeBuilder<VideoOffer>& t);

  std::vector<sb::Ref<sb::Object>> buttons;  // the watch-video buttons of this screen

  void update() override;
};

}  // namespace game
