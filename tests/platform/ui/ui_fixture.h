#pragma once
// A world with the UI module, the scripted driver that works it, a recording target component,
// and helpers that build canvases, rects and controls in code.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/script/scripted_driver.h"
#include "platform/store/memory_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/ui_rect.h"
#include "test_support.h"

namespace uitest {

// Records every operation called on it, as "Op" or "Op ARG".
class Recorder : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Recorder";
  static void describe(sb::TypeBuilder<Recorder>& t);

  void Click() { calls.push_back("Click"); }
  void Pick(int32_t n) { calls.push_back("Pick " + std::to_string(n)); }
  void Down() { calls.push_back("Down"); }
  void Up() { calls.push_back("Up"); }
  void LeftDown() { calls.push_back("LeftDown"); }
  void LeftUp() { calls.push_back("LeftUp"); }
  // Opens the next screen: `next` becomes active.
  void Open() {
    calls.push_back("Open");
    if (next.get()) next->setActive(true);
  }

  sb::Ref<sb::Slider> speedSlider;
  sb::Ref<sb::Object> next;
  std::vector<std::string> calls;
};

struct Rect {
  float ax = 0.5f, ay = 0.5f;  // anchor
  float x = 0.0f, y = 0.0f;    // position
  float w = 100.0f, h = 100.0f;
  float px = 0.5f, py = 0.5f;  // pivot
};

class UiWorld {
 public:
  UiWorld();

  // One headless frame.
  void frame() { world.frame(sbtest::kFrame); }
  void setWindow(int w, int h) {
    world.input().width = w;
    world.input().height = h;
  }

  sb::Object& canvas(const std::string& name, int sortOrder = 0);
  // An object under `parent` with a UIRect.
  sb::Object& element(sb::Object& parent, const std::string& name, Rect r);
  // A full-screen panel with an Image under `parent`.
  sb::Image& panel(sb::Object& parent, const std::string& name);
  // A button calling recorder->`op` (with an int argument when arg >= 0).
  sb::Button& button(sb::Object& parent, const std::string& name, Rect r, const std::string& op,
                     int arg = -1);
  sb::HoldButton& holdButton(sb::Object& parent, const std::string& name, Rect r,
                             const std::string& pressOp, const std::string& releaseOp);
  sb::Slider& slider(sb::Object& parent, const std::string& name, Rect r, float min, float max);
  sb::Binding bind(const std::string& op, int arg = -1);

  sb::MemoryStore store;
  sb::World world{store, sb::sceneFiles()};
  sb::UIModule* ui = nullptr;
  // Works the UI as the scenario words do: the tests' taps, drags and holds go through it.
  std::unique_ptr<sb::ScriptedDriver> driver;
  Recorder* recorder = nullptr;
};

}  // namespace uitest
