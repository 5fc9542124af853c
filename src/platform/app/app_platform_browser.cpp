// The browser's side of App: the page's animation frames drive the game; the save directory is an
// IndexedDB-backed file system (mounted and loaded by the page before main, see web/pre.js), synced
// after every commit that changed something; links open in a new tab.

#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "platform/app/app_platform.h"
#include "platform/app/app_requests.h"
#include "platform/core/world.h"
#include "platform/store/store.h"

// The page's side (web/pre.js): starts a sync of the saves to IndexedDB now, or right after the
// one running (so a commit is lasting within the time of one or two syncs, well under a second).
EM_JS(void, sb_sync_saves, (), {
  if (Module.switchbackSyncSaves) Module.switchbackSyncSaves();
});

EM_JS(void, sb_open_in_new_tab, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener"); });

// The page's buzz (web/page.js): whether the browser vibrates, and a pulse of `ms` milliseconds.
EM_JS(int, sb_can_vibrate, (),
      { return Module.switchbackCanVibrate && Module.switchbackCanVibrate() ? 1 : 0; });
EM_JS(void, sb_vibrate, (int ms), {
  if (Module.switchbackVibrate) Module.switchbackVibrate(ms);
});

// The page's side (web/page.js): whether the scene's files are all in (`needs`: the files the
// game says this load reads, one per line; none said: the page knows what the scene uses);
// while they are not, the page shows their download and fetches them first.
EM_JS(int, sb_scene_ready, (const char* name, int buildIndex, const char* needs), {
  return !Module.switchbackSceneReady ||
                 Module.switchbackSceneReady(UTF8ToString(name), buildIndex, UTF8ToString(needs))
             ? 1
             : 0;
});

// The page's side (web/page.js): the game's first frame is on screen.
EM_JS(void, sb_first_frame_shown, (), {
  if (Module.switchbackFirstFrameShown) Module.switchbackFirstFrameShown();
});

namespace sb::app_platform {

namespace {

// The store with a sync after each commit that wrote something.
class IndexedDbStore final : public Store {
 public:
  explicit IndexedDbStore(std::unique_ptr<Store> inner) : inner_(std::move(inner)) {}
  ~IndexedDbStore() override {
    inner_.reset();  // closes the file (its last commit)
    sb_sync_saves();
  }

  int32_t getInt(std::string_view key) const override { return inner_->getInt(key); }
  void setInt(std::string_view key, int32_t value) override {
    inner_->setInt(key, value);
    changed_ = true;
  }
  const std::string& getString(std::string_view key) const override {
    return inner_->getString(key);
  }
  void setString(std::string_view key, std::string_view value) override {
    inner_->setString(key, value);
    changed_ = true;
  }
  void commit() override {
    inner_->commit();
    if (!changed_) return;
    changed_ = false;
    sb_sync_saves();
  }

 private:
  std::unique_ptr<Store> inner_;
  bool changed_ = false;
};

struct Frames {
  std::function<bool()> frame;
  std::function<int()> finish;
};
Frames* g_frames = nullptr;   // lives until the program ends
World* g_followed = nullptr;  // the world of the game being played, for the page's calls

void browserFrame() {
  if (g_frames->frame()) return;
  emscripten_cancel_main_loop();
  const int status = g_frames->finish();
  // Ends the program: the page hears the status (Module.onExit) and says the game has ended.
  emscripten_force_exit(status);
}

}  // namespace

std::optional<int> runFrames(std::function<bool()> frame, std::function<int()> finish) {
  g_frames = new Frames{std::move(frame), std::move(finish)};
  // 0: at the browser's display rate; false: returns here (the frames keep the runtime alive after
  // main returns). The other way, a JS throw that never returns, unwinds the wasm stack and runs
  // its destructors when the build uses WebAssembly's exceptions.
  emscripten_set_main_loop(browserFrame, 0, false);
  return std::nullopt;
}

void idleFor(double) {}

std::unique_ptr<Store> lasting(std::unique_ptr<Store> store) {
  return std::make_unique<IndexedDbStore>(std::move(store));
}

void openLinksWith(AppRequests& requests) {
  requests.setUrlOpener([](const std::string& url) { sb_open_in_new_tab(url.c_str()); });
  if (sb_can_vibrate()) requests.setVibrator([](int ms) { sb_vibrate(ms); });
}

void followPage(World* world) {
  if (g_followed) g_followed->setSceneGate(nullptr);
  g_followed = world;
  if (!world) return;
  world->setSceneGate([world](const std::string& scene, const std::vector<std::string>& needs) {
    std::string lines;
    for (const std::string& file : needs) lines += file + "\n";
    return sb_scene_ready(scene.c_str(), world->buildIndexOf(scene), lines.c_str()) != 0;
  });
}

void firstFrameShown() {
  sb_first_frame_shown();
}

}  // namespace sb::app_platform

// Called by the page when the phone turns upright: the pause key, pressed and released, reaches the
// game in its next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void switchback_pause_key() {
  if (!sb::app_platform::g_followed) return;
  sb::InputQueue& input = sb::app_platform::g_followed->input();
  input.push(sb::KeyEvent{"Escape", true});
  input.push(sb::KeyEvent{"Escape", false});
}
