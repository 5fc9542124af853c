#pragma once
// myAdManager: loads and shows every ad of the game through the two ad networks and pays out the
// rewarded video. Lives in "MainMenu", survives scene loads and exists once: screens call it
// through `instance`. Every show operation asks the remote switch (AdsOnOff::adsOnOffBool) first;
// hide operations do not.
//
// Main thread only. The networks report from ServicesModule's pump, between frames.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/services/ad_types.h"

namespace sb {
template <class T>
class TypeBuilder;
class BannerAdNetwork;
class VideoAdNetwork;
}  // namespace sb

namespace game {

class myAdManager : public sb::Component {
 public:
  static constexpr const char* kTypeName = "myAdManager";
  static void describe(sb::TypeBuilder<myAdManager>& t);

  myAdManager();

 private:
  // Test-device id added to first-network requests in test mode; a setting, read from
  // assets/config/ads.json ("testDeviceId") when the manager wakes.
  std::string testID;

 public:
  // The single instance; null until the first manager wakes, and again once it is destroyed.
  static myAdManager* instance;

  bool kappaTestBool = false;
  bool useBanners = false;
  std::string appId;
  std::string bannerID;
  // Anchor by name: "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center".
  std::string bannerPosition = "Bottom";
  std::string nativeBannerID;
  std::string nativePosition = "Center";

 private:
  sb::AdHandle bannerView = 0;
  sb::AdHandle nativeBanner = 0;

 public:
  std::string interstitialID;

 private:
  sb::AdHandle interstitial = 0;

 public:
  std::string rewardedVideoID;

 private:
  // The first network's shared rewarded video (the network itself owns it).
  sb::BannerAdNetwork* rewardBasedVideo = nullptr;

 public:
  bool zetaTestBool = false;
  bool zetaRewardTest = false;
  std::string zetaAppID;
  int32_t sceneIndex = 0;
  // The open menu controllers, found by type name ("MainMenu", "ModeSelection",
  // "CityLevelSelection", "TrainSelection"); each is a MoneyLabel, told the balance after a payout.
  sb::Ref<sb::Component> mainMenuScript;
  sb::Ref<sb::Component> modeSelectionScript;
  sb::Ref<sb::Component> cityLevelSelectionScript;
  sb::Ref<sb::Component> trainSelectionScript;

  // Show the 320×50 banner (switch on and useBanners); logs "show banner".
  void showBanner();
  // Hide the banner (useBanners only; ignores the switch).
  void hideBanner();
  // Show the interstitial, else reload it and fall back to the second network's video.
  void showInterstitial();
  // Show the first network's rewarded video, else reload it and show the second network's
  // "rewardedVideo" placement when ready.
  void showRewardedVideo();
  // Whether a rewarded video would play now: the remote switch is on and either network has
  // one ready (the first network's unless its test flag is set, the second's placement).
  bool canShowRewardedVideo() const;
  // Show / hide the 300×250 rectangle (same conditions as the banner).
  void showNativeBanner();
  void hideNativeBanner();
  // Second network's default video first, else the interstitial, else reload the interstitial.
  void showSkipVideo();
  // Adds 100 to "TotalEarning" and rewrites the open screen's money label.
  void GiveReward();

  // First-network rewarded-video events.
  void HandleRewardBasedVideoLoaded(const sb::AdEvent& args);
  void HandleRewardBasedVideoFailedToLoad(const sb::AdEvent& args);
  void HandleRewardBasedVideoOpened(const sb::AdEvent& args);
  void HandleRewardBasedVideoStarted(const sb::AdEvent& args);
  void HandleRewardBasedVideoRewarded(const sb::AdEvent& args);
  void HandleRewardBasedVideoClosed(const sb::AdEvent& args);
  void HandleRewardBasedVideoLeftApplication(const sb::AdEvent& args);
  // Second network's show result.
  void AdCallbackhandler(sb::ShowResult result);
  // The same by name ("Finished", "Skipped", "Failed"; anything else does nothing), for events
  // and scenarios.
  void AdCallbackhandler(const std::string& result);

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void adsInitialization();
  void loadBanner();
  void loadNativeBanner();
  void loadInterstitial();
  void loadRewardedVideo();
  void initializeRewardedVideoEventHandler();

  sb::AdRequest buildRequest(const char*& logText) const;
  void onAdEvent(const sb::AdEvent& event);
  sb::BannerAdNetwork* firstNetwork() const;
  sb::VideoAdNetwork* secondNetwork() const;
  void track(sb::Ref<sb::Component>& ref, const char* typeName);
  void refreshLabel(const sb::Ref<sb::Component>& controller, int32_t balance);

  bool initialized_ = false;
};

}  // namespace game
