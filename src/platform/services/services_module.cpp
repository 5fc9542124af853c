/*
 * Ties two ad networks, a remote configuration and an analytics service to one World: the ads and
 * analytics share its clock, while analytics and the remote configuration write to its log. The
 * constructor builds the services and then registers an overlay whose callbacks lead back into
 * this object. Once per frame input() pumps the services, which may change what the ad networks
 * report as visible. Drawing, hit testing, key blocking and closing keep no copy of that state;
 * they ask the networks again on each call, through fullScreenOwner() and visibleBanners().
 */
#include "platform/services/services_module.h"

#include <cmath>
#include <filesystem>

#include "platform/core/world.h"
#include "platform/services/file_analytics.h"
#include "platform/services/house_ad_network.h"
#include "platform/services/house_video_network.h"
#include "platform/services/url_remote_config.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/ui_module.h"

namespace sb {

namespace {

constexpr glm::vec4 kBannerFill{0.95f, 0.85f, 0.25f, 1.0f};
constexpr glm::vec4 kBannerText{0.15f, 0.1f, 0.0f, 1.0f};
constexpr glm::vec4 kCurtain{0.04f, 0.05f, 0.08f, 0.96f};
constexpr glm::vec4 kTitle{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kCountdown{0.8f, 0.85f, 0.9f, 1.0f};
constexpr glm::vec4 kCloseFill{0.85f, 0.2f, 0.2f, 1.0f};
constexpr float kCloseSize = 64.0f;  // reference px
constexpr float kMargin = 24.0f;     // reference px

const char* titleOf(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial:
      return "Ad";
    case AdKind::Rewarded:
    case AdKind::SecondRewarded:
      return "Rewarded video";
    case AdKind::Video:
      return "Video ad";
    default:
      return "Ad";
  }
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: with x 10 and
// width 100, a point at 10 is inside and one at 110 is outside.
bool inside(const AdRect& r, float x, float y) {
  return x >= static_cast<float>(r.x) && x < static_cast<float>(r.x + r.width) &&
         y >= static_cast<float>(r.y) && y < static_cast<float>(r.y + r.height);
}

// A banner's rectangle in window px: its size in density-independent px scaled like the UI.
AdRect bannerRect(const BannerView& banner, const UIViewport& viewport) {
  // Rounded to whole pixels before placing: a 320 × 50 banner at scale 1.5 becomes 480 × 75.
  // Drawing and hit testing both take their rectangle from here, so the area that catches a tap
  // matches the one painted.
  const AdSize scaled{static_cast<int>(std::lround(banner.size.width * viewport.scale)),
                      static_cast<int>(std::lround(banner.size.height * viewport.scale))};
  return placeBanner(scaled, banner.anchor, viewport.width, viewport.height);
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  // An empty search string matches at every position, so the loop below would keep inserting and
  // never end.
  if (what.empty()) return;
  // The search resumes after the inserted text, so a replacement that itself contains `what` is
  // not replaced again.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

ServicesModule::ServicesModule(World& world, std::string saveDir, std::string remoteConfig)
    : world_(world), saveDir_(std::move(saveDir)) {
  const RealClock clock = [&world] { return world.realTime(); };
  houseAds_ = std::make_unique<HouseAdNetwork>(clock);
  houseVideos_ = std::make_unique<HouseVideoNetwork>(clock);
  // Has to be set before makeRemoteConfig(), which reads the address from the member.
  remoteAddress_ = remoteConfig.empty() ? bundledRemoteConfig() : std::move(remoteConfig);
  makeRemoteConfig();
  FileAnalyticsOptions options;
  options.configPath = world.assetsDir() + "/config/analytics.json";
  options.saveDir = saveDir_;
  options.clock = clock;
  options.log = [this](std::string_view line) { logLine(line); };
  analytics_ = std::make_unique<FileAnalytics>(std::move(options));
  attachOverlay();
}

ServicesModule::~ServicesModule() {
  // Zero means no overlay was registered. Otherwise it must go before the members do, since its
  // callbacks hold `this` and use the ad networks.
  if (overlay_ != 0)
    if (auto* ui = world_.module<UIModule>()) ui->removeOverlay(overlay_);
}

BannerAdNetwork& ServicesModule::firstNetwork() {
  return *houseAds_;
}
VideoAdNetwork& ServicesModule::secondNetwork() {
  return *houseVideos_;
}
RemoteConfig& ServicesModule::remoteConfig() {
  return *remote_;
}
Analytics& ServicesModule::analytics() {
  return *analytics_;
}

std::string ServicesModule::bundledRemoteConfig() const {
  // Made absolute and tidied, so the address no longer depends on the working directory: run from
  // /game with assets in ./assets, the path is /game/assets/config/remote.json.
  const std::filesystem::path path =
      std::filesystem::absolute(std::filesystem::path(world_.assetsDir()) / "config/remote.json");
  return "file://" + path.lexically_normal().string();
}

// References taken from remoteConfig() earlier are dangling after this call, so callers must ask
// for the service again and subscribe anew. An empty address is passed on as it is; the fallback
// to the bundled file belongs to the constructor.
void ServicesModule::setRemoteConfigAddress(std::string address) {
  remoteAddress_ = std::move(address);
  makeRemoteConfig();
}

void ServicesModule::makeRemoteConfig() {
  UrlRemoteConfigOptions options;
  options.address = remoteAddress_;
  options.log = [this](std::string_view line) { logLine(line); };
  remote_.reset();  // joins the old service's workers before the new one starts
  remote_ = std::make_unique<UrlRemoteConfig>(std::move(options));
}

void ServicesModule::logLine(std::string_view line) {
  // The services explain their failures. A web address stays out of the log (its query may
  // carry a key); a file is the player's own and is named, so a wrong path can be seen.
  std::string text(line);
  if (remoteAddress_.find("://") != std::string::npos && remoteAddress_.rfind("file://", 0) != 0)
    replaceAll(text, remoteAddress_, "<remote config>");
  world_.log().write(text);
}

// The first network wins if both have an ad up; the second one's then gets its turn once the first
// is gone. Drawing and closing both ask here, so a click closes the ad that is seen.
AdScreen* ServicesModule::fullScreenOwner() {
  if (houseAds_->fullScreen()) return houseAds_.get();
  if (houseVideos_->fullScreen()) return houseVideos_.get();
  return nullptr;
}

int ServicesModule::shown(AdKind kind) const {
  return houseAds_->shown(kind) + houseVideos_->shown(kind);
}

bool ServicesModule::bannerVisible() const {
  for (const BannerView& b : houseAds_->visibleBanners())
    if (b.size == kStandardBanner) return true;
  return false;
}

void ServicesModule::input(World& world) {
  // Read once, so both ad networks are pumped with the same time.
  const double now = world.realTime();
  houseAds_->pump(now);
  houseVideos_->pump(now);
  remote_->pump();
  analytics_->pump();
}

// --- Overlay ---------------------------------------------------------------------------------

void ServicesModule::attachOverlay() {
  // Without a UI, overlay_ stays 0, which tells the destructor there is nothing to remove.
  auto* ui = world_.module<UIModule>();
  if (!ui) return;  // no UI in this world: nothing to draw into
  UIOverlay overlay;
  overlay.draw = [this](UIDrawList& list, const UIViewport& v) { drawOverlay(list, v); };
  overlay.covers = [this](glm::vec2 p, const UIViewport& v) { return coversPoint(p.x, p.y, v); };
  overlay.onPointer = [this](const PointerEvent& e, const UIViewport& v) { onPointer(e, v); };
  overlay.blocksKeys = [this] { return fullScreenOwner() != nullptr; };
  overlay.onKey = [this](const KeyEvent& e) { onKey(e); };
  overlay_ = ui->addOverlay(std::move(overlay));
}

AdRect ServicesModule::closeButton(const UIViewport& viewport) const {
  // Measured from the top right corner: in a window 1280 px wide at scale 1, the size is 64 and
  // the margin 24, so the button starts at x 1192, y 24.
  const int size = static_cast<int>(std::lround(kCloseSize * viewport.scale));
  const int margin = static_cast<int>(std::lround(kMargin * viewport.scale));
  return {viewport.width - size - margin, margin, size, size};
}

void ServicesModule::drawOverlay(UIDrawList& list, const UIViewport& viewport) {
  const float s = viewport.scale;
  // Banners go into the list ahead of the curtain, which is meant to lie over them when a
  // full-screen ad is up.
  for (const BannerView& banner : houseAds_->visibleBanners()) {
    const AdRect r = bannerRect(banner, viewport);
    list.addRect(float(r.x), float(r.y), float(r.width), float(r.height), kBannerFill, 4 * s);
    list.addText(banner.size == kStandardBanner ? "Ad: Switchback Plus" : "Ad", float(r.x),
                 float(r.y), float(r.width), float(r.height), 24 * s, kBannerText,
                 TextAlign::Center, true, 0);
  }
  AdScreen* owner = fullScreenOwner();
  if (!owner) return;
  const FullScreenView view = *owner->fullScreen();
  const float w = float(viewport.width), h = float(viewport.height);
  list.addRect(0, 0, w, h, kCurtain);
  list.addText(titleOf(view.kind), 0, h * 0.35f, w, 60 * s, 48 * s, kTitle, TextAlign::Center, true,
               0);
  if (view.countdown > 0) {
    const bool rewarded = view.kind == AdKind::Rewarded || view.kind == AdKind::SecondRewarded;
    countdownText_ =
        rewarded ? "Reward in " : (view.kind == AdKind::Video ? "Skip in " : "Close in ");
    // Rounded up, so 4.2 seconds left reads 5, and the last fraction reads 1 rather than 0.
    countdownText_ += std::to_string(static_cast<int>(std::ceil(view.countdown)));
    countdownText_ += " s";
    list.addText(countdownText_, 0, h * 0.5f, w, 40 * s, 28 * s, kCountdown, TextAlign::Center,
                 false, 0);
  }
  if (view.closable) {
    const AdRect c = closeButton(viewport);
    list.addRect(float(c.x), float(c.y), float(c.width), float(c.height), kCloseFill,
                 c.width * 0.5f);
    list.addText(view.kind == AdKind::Video ? ">>" : "X", float(c.x), float(c.y), float(c.width),
                 float(c.height), 32 * s, kTitle, TextAlign::Center, true, 0);
  }
}

bool ServicesModule::coversPoint(float x, float y, const UIViewport& viewport) {
  if (fullScreenOwner()) return true;  // the whole window, and what a finger held beneath
  // Banners block just their own rectangles, so the rest of the window still reaches what lies
  // beneath.
  for (const BannerView& banner : houseAds_->visibleBanners())
    if (inside(bannerRect(banner, viewport), x, y)) return true;
  return false;
}

// Esc, Return or Space works the close button, once it shows.
void ServicesModule::onKey(const KeyEvent& event) {
  AdScreen* owner = fullScreenOwner();
  if (!owner || !owner->fullScreen()->closable) return;
  for (const char* key : {"Escape", "Return", "Space"})
    if (sameKeyName(event.key, key)) {
      // Returns straight after closing, so one key press closes one ad at most, even if another is
      // waiting behind it.
      owner->close();
      return;
    }
}

void ServicesModule::onPointer(const PointerEvent& event, const UIViewport& viewport) {
  // A tap on a banner goes nowhere (a real one would open the advertiser's page).
  if (event.kind != PointerEvent::Kind::Up) return;
  // Only a release gets this far, and where the press began is not checked. Until the ad is
  // closable, releases are swallowed without effect.
  AdScreen* owner = fullScreenOwner();
  if (!owner || !owner->fullScreen()->closable) return;
  // A finger gets the minimum target around the button, as every control does.
  const AdRect c = closeButton(viewport);
  const WindowRect box{float(c.x), float(c.y), float(c.width), float(c.height)};
  const auto* ui = world_.module<UIModule>();
  // The minimum depends on the pointer that was released; with no UIModule it is 0 and adds
  // nothing to the drawn button.
  if (box.atLeast(ui ? ui->touchTargetOf(event.pointer) : 0.0f).contains({event.x, event.y}))
    owner->close();
}

}  // namespace sb
