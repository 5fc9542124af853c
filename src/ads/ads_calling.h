#pragma once
// adsCalling: a stateless forwarder for UI events bound in scene files; each operation passes
// straight on to myAdManager::instance (nothing happens while there is none).

#include "platform/core/component.h"

namespace sb {
template <class T>
class TypeBuilder;
}  // namespace sb

namespace game {

class adsCalling : public sb::Component {
 public:
  static constexpr const char* kTypeName = "adsCalling";
  static void describe(sb::TypeBuilder<adsCalling>& t);

  void showNativeBanner();
  void hideNativeBanner();
  void showBanner();
  void hideBanner();
  void showInterstitial();
  void showSkipVideo();
  // Forwards to myAdManager::showRewardedVideo.
  void showRewardVideo();
};

}  // namespace game
