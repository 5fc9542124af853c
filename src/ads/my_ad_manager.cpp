/*
 * Runs the game's ads over two networks: banners, an interstitial and a rewarded video from the
 * first, videos from the second as alternative or fallback. One instance claims itself in awake(),
 * initialises both networks in start(), and in update() notes the active scene and finds the menu
 * controllers that display money. Every show request passes the remote switch
 * AdsOnOff::adsOnOffBool, while loading and hiding do not. A finished rewarded video comes back
 * either as a first-network event or as a second-network show result, and both routes end in
 * GiveReward(), which raises the stored balance and rewrites the labels found by update().
 */
#include "ads/my_ad_manager.h"

// Sections (each under a "// --- NAME" banner):
//   Lifecycle                     the one manager that survives scene loads
//   Initialisation and loads      the networks, the remote switch, the controllers per scene
//   Showing and hiding            banners, interstitials and the rewarded video
//   Network events                what the networks report back
//   Reward                        the payout and the open screens' money labels
//   Helpers

#include <array>
#include <cctype>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "ads/ads_on_off.h"
#include "platform/core/regular_file.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/services/banner_ad_network.h"
#include "platform/services/services_module.h"
#include "platform/services/video_ad_network.h"
#include "state/build_list.h"
#include "state/money_label.h"
#include "state/stored_keys.h"
#include "state/survive_scene_loads.h"

namespace game {

namespace {

// What the rewarded payout adds to "TotalEarning", whatever the network says it pays.
constexpr int32_t kRewardAmount = 100;
// The second network's placement for the rewarded video.
constexpr const char* kRewardedPlacement = "rewardedVideo";

// The menu controllers whose money labels a payout rewrites, by registered type name (they live
// in the menus library, which is built on this one).
constexpr const char* kMainMenuType = "MainMenu";
constexpr const char* kModeSelectionType = "ModeSelection";
constexpr const char* kCityLevelSelectionType = "CityLevelSelection";
constexpr const char* kTrainSelectionType = "TrainSelection";

// Spellings accepted in the authored bannerPosition and nativePosition fields. The match is exact,
// including case.
constexpr std::array<std::pair<const char*, sb::AdAnchor>, 7> kAnchors = {{
    {"Top", sb::AdAnchor::Top},
    {"Bottom", sb::AdAnchor::Bottom},
    {"TopLeft", sb::AdAnchor::TopLeft},
    {"TopRight", sb::AdAnchor::TopRight},
    {"BottomLeft", sb::AdAnchor::BottomLeft},
    {"BottomRight", sb::AdAnchor::BottomRight},
    {"Center", sb::AdAnchor::Center},
}};

// The anchor named `name`; an unknown name is logged and the banner goes to the bottom.
sb::AdAnchor anchorNamed(const std::string& name, sb::Log& log, const char* field) {
  // Comparing a std::string with a const char* compares the text, so "TopLeft" finds its entry
  // while "topleft" falls through to the log line and Bottom.
  for (const auto& [n, anchor] : kAnchors)
    if (name == n) return anchor;
  log.write(std::string("myAdManager: ") + field + " \"" + name +
            "\" is not an anchor (Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, "
            "Center); using Bottom");
  return sb::AdAnchor::Bottom;
}

// Accepts exactly 32 characters, each 0-9 or a-f. An uppercase 'A' sorts before 'a' and 'g' sorts
// after 'f', so either one rejects the whole id.
bool isTestDeviceId(const std::string& id) {
  if (id.size() != 32) return false;
  // The cast matters because isdigit is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  for (char c : id)
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
  return true;
}

// The test-device id from assets/config/ads.json ({"testDeviceId": "<32 lowercase hex>"}); ""
// with a logged reason when it is missing or malformed. The id itself is never logged.
std::string readTestDeviceId(sb::World& world) {
  constexpr size_t kMaxConfigBytes = 64 * 1024;
  const std::string path = world.assetsDir() + "/config/ads.json";
  std::string text, why;
  // Files above 64 KiB are refused, and `why` carries the reason into the log. Every failure in
  // this function ends in an empty id, so a bad file costs the test device but never stops the
  // manager.
  if (!sb::readRegularFile(path, kMaxConfigBytes, text, why)) {
    world.log().write("myAdManager: cannot read config/ads.json (" + why + "); no test device");
    return {};
  }
  // With exceptions switched off, malformed JSON comes back as a discarded value, which the next
  // check has to catch.
  const nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
  // The order of these tests counts: operator[] on a const object requires the key to exist, so
  // contains() must succeed before the type is looked at.
  if (config.is_discarded() || !config.is_object() || !config.contains("testDeviceId") ||
      !config["testDeviceId"].is_string()) {
    world.log().write("myAdManager: config/ads.json has no string testDeviceId; no test device");
    return {};
  }
  std::string id = config["testDeviceId"].get<std::string>();
  // The message describes the expected format without quoting the value, which keeps the id out of
  // the log.
  if (!isTestDeviceId(id)) {
    world.log().write(
        "myAdManager: config/ads.json testDeviceId is not 32 lowercase hexadecimal digits; no "
        "test device");
    return {};
  }
  return id;
}

// The network's amount as a player reads it: "10", "2.5".
std::string amountText(double amount) {
  // Whole amounts leave here, so 10.0 gives "10". Stripping zeros from "10.000000" below would
  // leave "10." with a dangling point.
  if (amount == static_cast<double>(static_cast<long long>(amount)))
    return std::to_string(static_cast<long long>(amount));
  // std::to_string writes six decimals: 2.5 becomes "2.500000", and dropping the trailing zeros
  // gives "2.5".
  std::string text = std::to_string(amount);
  while (!text.empty() && text.back() == '0') text.pop_back();
  return text;
}

}  // namespace

// Set by the first manager to wake and cleared in its onDestroy(). It does not own the component,
// so callers must expect null before and after that span.
myAdManager* myAdManager::instance = nullptr;

myAdManager::myAdManager() = default;

// --- Lifecycle -------------------------------------------------------------------------------

void myAdManager::awake() {
  // The first manager to wake wins. Loading a scene that contains another copy leads to the second
  // branch, which removes the newcomer's object and leaves the survivor with its handles and
  // loaded ads.
  if (instance == nullptr) {
    instance = this;
    surviveSceneLoads(object());
    // Replaces whatever testID held, even when the result is empty. It has to happen before
    // start(), because the first requests built there already use the id.
    testID = readTestDeviceId(world());
  } else if (instance != this) {
    world().destroy(object());
  }
}

void myAdManager::start() {
  if (instance != this || initialized_) return;  // a copy on its way out initialises nothing
  // Set before the work and never reset here, so a run without networks is not retried.
  // onDestroy() also reads it to decide whether a listener may need removing.
  initialized_ = true;
  adsInitialization();
}

void myAdManager::update() {
  if (instance != this) return;
  // Refreshed each frame because this object outlives scenes. GiveReward() relies on this value,
  // and on the references tracked below, to pick the labels to rewrite.
  sceneIndex = world().activeSceneIndex();
  if (sceneIndex == scene::kMainMenu) track(mainMenuScript, kMainMenuType);
  if (sceneIndex == scene::kSelection) {
    track(modeSelectionScript, kModeSelectionType);
    track(cityLevelSelectionScript, kCityLevelSelectionType);
  }
  if (sceneIndex == scene::kTrainSelection) track(trainSelectionScript, kTrainSelectionType);
}

void myAdManager::onDestroy() {
  // A duplicate removed by awake() comes through here too. Without this check it would clear the
  // survivor's instance pointer and detach its listener.
  if (instance != this) return;
  instance = nullptr;
  if (initialized_)
    if (sb::BannerAdNetwork* first = firstNetwork()) first->setListener({});
}

// --- Initialisation and loads ----------------------------------------------------------------

void myAdManager::adsInitialization() {
  // Both networks are required. If either is missing, nothing is created or loaded and
  // rewardBasedVideo is not assigned, so the rewarded calls that test it skip the first network.
  sb::BannerAdNetwork* first = firstNetwork();
  sb::VideoAdNetwork* second = secondNetwork();
  if (!first || !second) {
    world().log().write("myAdManager: no ad networks in this run; ads stay off");
    return;
  }
  first->initialize(appId);
  second->initialize(zetaAppID, zetaTestBool);
  // Banners are loaded ahead of time and hidden at once, so they stay out of sight until a show
  // call. The hides must follow the loads, since loadBanner() and loadNativeBanner() create the
  // handles being hidden.
  if (useBanners) {
    loadBanner();
    loadNativeBanner();
    hideBanner();
    hideNativeBanner();
  }
  // The handle must exist before loadInterstitial(), which returns early when it is 0.
  interstitial = first->createInterstitial(interstitialID);
  loadInterstitial();
  rewardBasedVideo = first;
  // The listener goes in before the first rewarded load, so that the load's own Loaded or
  // FailedToLoad event has somewhere to go. It also needs rewardBasedVideo, assigned just above.
  initializeRewardedVideoEventHandler();
  loadRewardedVideo();
}

void myAdManager::initializeRewardedVideoEventHandler() {
  // The network keeps one listener; it reaches this manager only while the manager lives.
  sb::Ref<myAdManager> self(this);
  rewardBasedVideo->setListener([self](const sb::AdEvent& event) {
    if (myAdManager* m = self.get()) m->onAdEvent(event);
  });
}

// Builds a fresh request for each load and reports its kind through logText. Both branches assign
// a string literal, so the pointer stays valid for the caller to log after the load.
sb::AdRequest myAdManager::buildRequest(const char*& logText) const {
  sb::AdRequestBuilder builder;
  if (kappaTestBool) {
    // An empty id, as left by a missing or malformed config file, adds no device to the request.
    if (!testID.empty()) builder.addTestDevice(testID);
    logText = "test ads";
  } else {
    logText = "real ads";
  }
  return builder.build();
}

void myAdManager::loadBanner() {
  sb::BannerAdNetwork* first = firstNetwork();
  if (!first) return;
  const char* logText = nullptr;
  const sb::AdRequest request = buildRequest(logText);
  // Each call creates a new banner and overwrites the previous handle, so this belongs to
  // initialisation rather than to a reload.
  bannerView = first->createBanner(bannerID, sb::kStandardBanner,
                                   anchorNamed(bannerPosition, world().log(), "bannerPosition"));
  first->load(bannerView, request);
  world().log().write(logText);
}

void myAdManager::loadNativeBanner() {
  sb::BannerAdNetwork* first = firstNetwork();
  if (!first) return;
  const char* logText = nullptr;
  const sb::AdRequest request = buildRequest(logText);
  nativeBanner = first->createBanner(nativeBannerID, sb::kMediumRectangle,
                                     anchorNamed(nativePosition, world().log(), "nativePosition"));
  first->load(nativeBanner, request);
  world().log().write(logText);
}

void myAdManager::loadInterstitial() {
  sb::BannerAdNetwork* first = firstNetwork();
  // Zero means no interstitial has been created yet, so there is nothing to load.
  if (!first || interstitial == 0) return;
  const char* logText = nullptr;
  const sb::AdRequest request = buildRequest(logText);
  first->load(interstitial, request);
  world().log().write(logText);
}

void myAdManager::loadRewardedVideo() {
  if (!rewardBasedVideo) return;
  const char* logText = nullptr;
  const sb::AdRequest request = buildRequest(logText);
  rewardBasedVideo->loadRewardedVideo(request, rewardedVideoID);
  world().log().write(logText);
}

// --- Showing and hiding ----------------------------------------------------------------------

void myAdManager::showBanner() {
  // Two gates: the remote switch, false until a fetch turns it on, and the authored useBanners.
  if (!AdsOnOff::adsOnOffBool || !useBanners) return;
  if (sb::BannerAdNetwork* first = firstNetwork()) first->show(bannerView);
  world().log().write("show banner");
}

void myAdManager::showNativeBanner() {
  if (!AdsOnOff::adsOnOffBool || !useBanners) return;
  if (sb::BannerAdNetwork* first = firstNetwork()) first->show(nativeBanner);
}

void myAdManager::hideBanner() {
  // The remote switch is deliberately absent from this test: a banner already on screen can still
  // be hidden after the switch has gone off.
  if (!useBanners) return;
  if (sb::BannerAdNetwork* first = firstNetwork()) first->hide(bannerView);
}

void myAdManager::hideNativeBanner() {
  if (!useBanners) return;
  if (sb::BannerAdNetwork* first = firstNetwork()) first->hide(nativeBanner);
}

void myAdManager::showInterstitial() {
  if (!AdsOnOff::adsOnOffBool) return;
  sb::BannerAdNetwork* first = firstNetwork();
  if (!first) return;
  // The first network's interstitial has priority. If it is not loaded, a new load is requested
  // for a later call and the second network fills this one if it has something ready. That show
  // passes no result callback, so it pays no reward.
  if (first->isLoaded(interstitial)) {
    first->show(interstitial);
    return;
  }
  loadInterstitial();
  if (sb::VideoAdNetwork* second = secondNetwork(); second && second->isReady()) second->show();
}

void myAdManager::showSkipVideo() {
  if (!AdsOnOff::adsOnOffBool) return;
  // The reverse preference of showInterstitial(): the second network's video first, then the first
  // network's interstitial, and failing both a load for next time.
  if (sb::VideoAdNetwork* second = secondNetwork(); second && second->isReady()) {
    second->show();
    return;
  }
  sb::BannerAdNetwork* first = firstNetwork();
  if (!first) return;
  if (first->isLoaded(interstitial)) {
    first->show(interstitial);
    return;
  }
  loadInterstitial();
}

void myAdManager::showRewardedVideo() {
  // The first network plays the video if it has one loaded, unless zetaRewardTest forces the
  // second network. Its reward arrives later as a Rewarded event through onAdEvent().
  if (rewardBasedVideo && rewardBasedVideo->isRewardedVideoLoaded() && !zetaRewardTest &&
      AdsOnOff::adsOnOffBool) {
    rewardBasedVideo->showRewardedVideo();
    return;
  }
  if (!AdsOnOff::adsOnOffBool) return;
  // Nothing from the first network is being shown, so request a video there for a later call and
  // try the second network now.
  loadRewardedVideo();
  sb::Ref<myAdManager> self(this);
  sb::ShowOptions options;
  // The result may arrive after this manager is gone, so the callback holds a Ref and does nothing
  // once it is empty. A Finished result is what pays on this route.
  options.resultCallback = [self](sb::ShowResult result) {
    if (myAdManager* m = self.get()) m->AdCallbackhandler(result);
  };
  sb::VideoAdNetwork* second = secondNetwork();
  if (second && second->isReady(kRewardedPlacement))
    second->show(kRewardedPlacement, std::move(options));
}

bool myAdManager::canShowRewardedVideo() const {
  // Mirrors the choice made by showRewardedVideo() without loading or showing anything. The two
  // conditions must be changed together, or a button could offer a video that the show call then
  // declines.
  if (!AdsOnOff::adsOnOffBool) return false;
  if (rewardBasedVideo && rewardBasedVideo->isRewardedVideoLoaded() && !zetaRewardTest) return true;
  const sb::VideoAdNetwork* second = secondNetwork();
  return second && second->isReady(kRewardedPlacement);
}

// --- Network events --------------------------------------------------------------------------

void myAdManager::onAdEvent(const sb::AdEvent& event) {
  if (event.format != sb::AdFormat::RewardedVideo) return;  // banners and interstitial: unused
  // Of these events, Rewarded alone changes game state; the others are just logged. In particular,
  // Closed pays nothing, so closing a video early earns no money unless Rewarded was also sent.
  switch (event.type) {
    case sb::AdEventType::Loaded:
      HandleRewardBasedVideoLoaded(event);
      break;
    case sb::AdEventType::FailedToLoad:
      HandleRewardBasedVideoFailedToLoad(event);
      break;
    case sb::AdEventType::Opening:
      HandleRewardBasedVideoOpened(event);
      break;
    case sb::AdEventType::Started:
      HandleRewardBasedVideoStarted(event);
      break;
    case sb::AdEventType::Rewarded:
      HandleRewardBasedVideoRewarded(event);
      break;
    case sb::AdEventType::Closed:
      HandleRewardBasedVideoClosed(event);
      break;
    case sb::AdEventType::LeftApplication:
      HandleRewardBasedVideoLeftApplication(event);
      break;
  }
}

void myAdManager::HandleRewardBasedVideoLoaded(const sb::AdEvent&) {
  world().log().write("HandleRewardBasedVideoLoaded event received");
}

void myAdManager::HandleRewardBasedVideoFailedToLoad(const sb::AdEvent& args) {
  world().log().write("HandleRewardBasedVideoFailedToLoad event received with message: " +
                      args.message);
}

void myAdManager::HandleRewardBasedVideoOpened(const sb::AdEvent&) {
  world().log().write("HandleRewardBasedVideoOpened event received");
}

void myAdManager::HandleRewardBasedVideoStarted(const sb::AdEvent&) {
  world().log().write("HandleRewardBasedVideoStarted event received");
}

void myAdManager::HandleRewardBasedVideoRewarded(const sb::AdEvent& args) {
  // The network's amount is only reported; the payout is always kRewardAmount.
  world().log().write("HandleRewardBasedVideoRewarded event received for " +
                      amountText(args.rewardAmount) + " " + args.rewardType);
  GiveReward();
}

void myAdManager::HandleRewardBasedVideoClosed(const sb::AdEvent&) {
  world().log().write("HandleRewardBasedVideoClosed event received");
}

void myAdManager::HandleRewardBasedVideoLeftApplication(const sb::AdEvent&) {
  world().log().write("HandleRewardBasedVideoLeftApplication event received");
}

void myAdManager::AdCallbackhandler(sb::ShowResult result) {
  // The second network's counterpart of the Rewarded event: Finished pays, while Skipped and
  // Failed leave the balance alone.
  switch (result) {
    case sb::ShowResult::Finished:
      world().log().write("Ad Finished. Rewarding player...");
      GiveReward();
      break;
    case sb::ShowResult::Skipped:
      world().log().write("Ad skipped. Son, I am dissapointed in you");
      break;
    case sb::ShowResult::Failed:
      world().log().write("I swear this has never happened to me before");
      break;
  }
}

void myAdManager::AdCallbackhandler(const std::string& result) {
  // Text form of the result, registered as an operation in describe(). The names are matched
  // exactly, and any other text does nothing.
  if (result == "Finished") AdCallbackhandler(sb::ShowResult::Finished);
  if (result == "Skipped") AdCallbackhandler(sb::ShowResult::Skipped);
  if (result == "Failed") AdCallbackhandler(sb::ShowResult::Failed);
}

// --- Reward ----------------------------------------------------------------------------------

void myAdManager::GiveReward() {
  sb::Store& store = world().store();
  // With 250 stored, the store then holds 350, and 350 is the balance passed to the labels. The
  // value is read back so that the screens show what the store really holds.
  store.setInt(stored::kTotalEarning, store.getInt(stored::kTotalEarning) + kRewardAmount);
  const int32_t balance = store.getInt(stored::kTotalEarning);
  // Uses the scene seen by the last update(). In a scene without a tracked controller the money is
  // still added, and no label is touched.
  if (sceneIndex == scene::kMainMenu) refreshLabel(mainMenuScript, balance);
  if (sceneIndex == scene::kSelection) {
    refreshLabel(modeSelectionScript, balance);
    refreshLabel(cityLevelSelectionScript, balance);
  }
  if (sceneIndex == scene::kTrainSelection) refreshLabel(trainSelectionScript, balance);
}

void myAdManager::refreshLabel(const sb::Ref<sb::Component>& controller, int32_t balance) {
  // The cast goes through the MoneyLabel interface because the concrete controllers live in a
  // library built on this one. An empty reference or a component that does not implement it yields
  // null and is skipped.
  if (auto* screen = dynamic_cast<MoneyLabel*>(controller.get())) screen->showBalance(balance);
}

// --- Helpers ---------------------------------------------------------------------------------

sb::BannerAdNetwork* myAdManager::firstNetwork() const {
  // Looked up on each call and null when the world has no services module, which is why callers
  // test the result.
  auto* services = world().module<sb::ServicesModule>();
  return services ? &services->firstNetwork() : nullptr;
}

sb::VideoAdNetwork* myAdManager::secondNetwork() const {
  auto* services = world().module<sb::ServicesModule>();
  return services ? &services->secondNetwork() : nullptr;
}

void myAdManager::track(sb::Ref<sb::Component>& ref, const char* typeName) {
  if (ref) return;  // searched only while missing (a controller destroyed with its scene is)
  // Takes the first enabled component with this type name on an active object not already marked
  // for destruction. If none qualifies, the reference stays empty and update() searches again next
  // frame, so a controller activated later is still found.
  for (const auto& o : world().objects()) {
    if (!o->activeInHierarchy() || o->destroyRequested()) continue;
    for (const auto& c : o->components()) {
      if (c->enabled() && c->type().name == typeName) {
        ref = c.get();
        return;
      }
    }
  }
}

void myAdManager::describe(sb::TypeBuilder<myAdManager>& t) {
  // These strings are the names by which fields and operations are known outside the class, so
  // renaming a C++ member must leave its string unchanged. The controller references also give the
  // type name they expect, the same constants track() searches for.
  t.field("testID", &myAdManager::testID);
  t.field("kappaTestBool", &myAdManager::kappaTestBool);
  t.field("useBanners", &myAdManager::useBanners);
  t.field("appId", &myAdManager::appId);
  t.field("bannerID", &myAdManager::bannerID);
  t.field("bannerPosition", &myAdManager::bannerPosition);
  t.field("nativeBannerID", &myAdManager::nativeBannerID);
  t.field("nativePosition", &myAdManager::nativePosition);
  t.field("bannerView", &myAdManager::bannerView);
  t.field("nativeBanner", &myAdManager::nativeBanner);
  t.field("interstitialID", &myAdManager::interstitialID);
  t.field("interstitial", &myAdManager::interstitial);
  t.field("rewardedVideoID", &myAdManager::rewardedVideoID);
  t.field("zetaTestBool", &myAdManager::zetaTestBool);
  t.field("zetaRewardTest", &myAdManager::zetaRewardTest);
  t.field("zetaAppID", &myAdManager::zetaAppID);
  t.field("sceneIndex", &myAdManager::sceneIndex);
  t.field("mainMenuScript", &myAdManager::mainMenuScript, kMainMenuType);
  t.field("modeSelectionScript", &myAdManager::modeSelectionScript, kModeSelectionType);
  t.field("cityLevelSelectionScript", &myAdManager::cityLevelSelectionScript,
          kCityLevelSelectionType);
  t.field("trainSelectionScript", &myAdManager::trainSelectionScript, kTrainSelectionType);
  t.op("showBanner", &myAdManager::showBanner);
  t.op("hideBanner", &myAdManager::hideBanner);
  t.op("showInterstitial", &myAdManager::showInterstitial);
  t.op("showRewardedVideo", &myAdManager::showRewardedVideo);
  t.op("showNativeBanner", &myAdManager::showNativeBanner);
  t.op("hideNativeBanner", &myAdManager::hideNativeBanner);
  t.op("showSkipVideo", &myAdManager::showSkipVideo);
  t.op("GiveReward", &myAdManager::GiveReward);
  // AdCallbackhandler is overloaded, so the cast selects the string version; the enum version is
  // called from C++ only.
  t.op("AdCallbackhandler",
       static_cast<void (myAdManager::*)(const std::string&)>(&myAdManager::AdCallbackhandler));
}

}  // namespace game
