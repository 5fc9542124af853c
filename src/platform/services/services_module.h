#pragma once
// ServicesModule: the outside services of one run — the two stand-in ad networks, the remote
// configuration and the analytics service — owned, pumped between frames and drawn.
//
// Pumping: in frame step 1 (input), after the UI has taken this frame's events, every service
// delivers what is due at the world's realTime(): ad events, video results, fetch completions,
// analytics worker lines. So every callback reaches the game on the main thread, before the
// frame's start-ups and updates, and never from inside the call that caused it.
//
// Drawing: one UI overlay (when a UIModule was added before this module) shows the banners at
// their anchors and the full-screen ad. A full-screen ad covers the whole window and every key:
// the game runs on behind it and gets no input. It shows what it is, a countdown, and once the
// ad allows it a close button (the house video's is its skip button).
//
// Components reach it with world().module<sb::ServicesModule>(). Main thread only. Knows no
// game component.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/module.h"
#include "platform/services/ad_types.h"

namespace sb {

class World;
class AdScreen;
class Analytics;
class BannerAdNetwork;
class FileAnalytics;
class HouseAdNetwork;
class HouseVideoNetwork;
class RemoteConfig;
class UrlRemoteConfig;
class VideoAdNetwork;
struct UIViewport;
class UIDrawList;
struct PointerEvent;
struct KeyEvent;

class ServicesModule final : public Module {
 public:
  // `world` must outlive the module; its assets folder must be set. `saveDir`: where analytics
  // keeps analytics.jsonl. `remoteConfig`: the remote configuration's address (http, https or
  // file); "" means the bundled assets/config/remote.json.
  ServicesModule(World& world, std::string saveDir, std::string remoteConfig = "");
  ~ServicesModule() override;
  ServicesModule(const ServicesModule&) = delete;
  ServicesModule& operator=(const ServicesModule&) = delete;

  // The services, as the game uses them.
  BannerAdNetwork& firstNetwork();
  VideoAdNetwork& secondNetwork();
  RemoteConfig& remoteConfig();
  Analytics& analytics();

  // The stand-ins themselves, for scenarios and tests.
  HouseAdNetwork& houseAds() { return *houseAds_; }
  HouseVideoNetwork& houseVideos() { return *houseVideos_; }
  FileAnalytics& fileAnalytics() { return *analytics_; }

  // Points the remote configuration at another address. Meant for before the game starts: the
  // previous service, its subscriptions and its fetches in flight are dropped.
  void setRemoteConfigAddress(std::string address);
  const std::string& remoteConfigAddress() const { return remoteAddress_; }
  const std::string& saveDir() const { return saveDir_; }
  // The bundled configuration's file address.
  std::string bundledRemoteConfig() const;

  // The stand-in whose full-screen ad is up now, or null.
  AdScreen* fullScreenOwner();
  // Ads of `kind` shown so far by either network.
  int shown(AdKind kind) const;
  // Whether a 320 × 50 banner is on screen now.
  bool bannerVisible() const;

  // Frame step 1: deliver what every service has due.
  void input(World& world) override;

 private:
  void makeRemoteConfig();
  void logLine(std::string_view line);
  void attachOverlay();
  void drawOverlay(UIDrawList& list, const UIViewport& viewport);
  bool coversPoint(float x, float y, const UIViewport& viewport);
  void onPointer(const PointerEvent& event, const UIViewport& viewport);
  void onKey(const KeyEvent& event);
  // The close button of the full-screen ad, in window px.
  AdRect closeButton(const UIViewport& viewport) const;

  World& world_;
  std::string saveDir_;
  std::string remoteAddress_;
  std::unique_ptr<HouseAdNetwork> houseAds_;
  std::unique_ptr<HouseVideoNetwork> houseVideos_;
  std::unique_ptr<UrlRemoteConfig> remote_;
  std::unique_ptr<FileAnalytics> analytics_;
  int overlay_ = 0;
  std::string countdownText_;  // reused by drawOverlay
};

}  // namespace sb
