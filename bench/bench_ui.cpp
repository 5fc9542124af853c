// links: sb_driver sb_ui sb_core sb_store
// The UI's figure: one headless frame with 50 widgets (a driving screen's worth and then some:
// buttons with labels, hold buttons, a slider, panels) must stay a rounding error of the driving
// frame (both targets: bench/targets.json). Measured three ways: the UI module's input step on an
// idle frame, the same with a tap and a held finger moving, and building the draw list.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/core/world.h"
#include "platform/script/scripted_driver.h"
#include "platform/store/memory_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/register_types.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/ui_rect.h"
#include "test_support.h"

// Counts heap allocations, for the allocations-per-frame figure. GCC cannot see that the
// replaced new and delete pair up through malloc and free, hence the pragma.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> g_allocations{0};
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

class Target : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Target";
  static void describe(sb::TypeBuilder<Target>& t) { t.op("Hit", &Target::Hit); }
  void Hit() { ++hits; }
  int hits = 0;
};

// 50 widgets on one canvas: 20 buttons with labels, 10 labels, 10 panels, 8 hold buttons, a
// slider and a full-screen background.
struct Screen {
  Screen() {
    world.log().setEcho(false);
    sb::registerUiTypes(world.registry());
    world.registry().add<Target>();
    ui = &world.addModule(std::make_unique<sb::UIModule>(world));
    driver = std::make_unique<sb::ScriptedDriver>(world, *ui);
    target = world.createObject("Target").addComponent<Target>();
    sb::Object& canvas = world.createObject("Canvas");
    canvas.addComponent<sb::Canvas>();
    widget(canvas, "Background", {0.5f, 0.5f}, {1280, 720}).addComponent<sb::Image>();
    for (int i = 0; i < 20; ++i) {
      sb::Object& b =
          widget(canvas, "Button" + std::to_string(i), {0.1f + 0.04f * i, 0.8f}, {40, 40});
      b.addComponent<sb::Image>()->cornerRadius = 8;
      sb::Binding bind;
      bind.target = sb::Ref<sb::Component>(target);
      bind.op = target->type().op("Hit");
      b.addComponent<sb::Button>()->onClick.add(bind);
      b.addComponent<sb::Text>()->text = std::to_string(i + 1);
    }
    for (int i = 0; i < 10; ++i)
      widget(canvas, "Label" + std::to_string(i), {0.1f + 0.08f * i, 0.6f}, {90, 30})
          .addComponent<sb::Text>()
          ->text = "  $" + std::to_string(100 * i);
    for (int i = 0; i < 10; ++i)
      widget(canvas, "Panel" + std::to_string(i), {0.1f + 0.08f * i, 0.4f}, {60, 60})
          .addComponent<sb::Image>();
    for (int i = 0; i < 8; ++i) {
      sb::Object& h =
          widget(canvas, "Hold" + std::to_string(i), {0.1f + 0.1f * i, 0.15f}, {80, 80});
      h.addComponent<sb::Image>();
      hold = h.addComponent<sb::HoldButton>();
    }
    sb::Object& s = widget(canvas, "Speed", {0.95f, 0.5f}, {60, 400});
    slider = s.addComponent<sb::Slider>();
    slider->vertical = true;
    slider->setMaxValue(30);
    ui->buildDrawList(1280, 720);  // warm up: measure the labels once
    world.frame(sbtest::kFrame);
  }

  sb::Object& widget(sb::Object& parent, const std::string& name, glm::vec2 anchor,
                     glm::vec2 size) {
    sb::Object& o = world.createObject(name, &parent);
    auto* r = o.addComponent<sb::UIRect>();
    r->anchor = {anchor, 0};
    r->size = {size, 0};
    return o;
  }

  sb::MemoryStore store;
  sb::World world{store};
  sb::UIModule* ui = nullptr;
  std::unique_ptr<sb::ScriptedDriver> driver;  // the taps and drags each measured frame makes
  Target* target = nullptr;
  sb::HoldButton* hold = nullptr;
  sb::Slider* slider = nullptr;
};

void BM_UiInputIdle(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.ui->input(s.world);
  state.SetLabel("50 widgets, no events");
}
BENCHMARK(BM_UiInputIdle);

void BM_UiInputTapAndDrag(benchmark::State& state) {
  Screen s;
  glm::vec2 button = *s.driver->centerOf(
      *s.target->object().world().findObject("Button3")->getComponent<sb::Button>());
  glm::vec2 knob = *s.driver->centerOf(*s.slider);
  s.driver->pointerDown(1, knob);
  s.ui->input(s.world);
  float dy = 1;
  for (auto _ : state) {
    s.driver->tap(button);
    s.driver->pointerMove(1, knob + glm::vec2(0, dy));
    dy = -dy;
    s.ui->input(s.world);
  }
  state.counters["clicks"] = s.target->hits;
  state.SetLabel("50 widgets, a tap and a slider drag per frame");
}
BENCHMARK(BM_UiInputTapAndDrag);

void BM_UiDrawList(benchmark::State& state) {
  Screen s;
  size_t items = 0;
  for (auto _ : state) items = s.ui->buildDrawList(1920, 1080).size();
  state.counters["items"] = static_cast<double>(items);
  state.SetLabel("50 widgets at 1920x1080");
}
BENCHMARK(BM_UiDrawList);

void BM_UiHeadlessFrame(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.world.frame(sbtest::kFrame);
  state.SetLabel("World::frame with the 50-widget screen");
}
BENCHMARK(BM_UiHeadlessFrame);

// A busy frame's UI work (a tap, a drag, the draw list) after warm-up: the figure is heap
// allocations per frame, which must be 0.
void BM_UiAllocationsPerFrame(benchmark::State& state) {
  Screen s;
  glm::vec2 button =
      *s.driver->centerOf(*s.world.findObject("Button3")->getComponent<sb::Button>());
  glm::vec2 knob = *s.driver->centerOf(*s.slider);
  s.driver->pointerDown(1, knob);
  auto busyFrame = [&](float dy) {
    s.driver->tap(button);
    s.driver->pointerMove(1, knob + glm::vec2(0, dy));
    s.ui->input(s.world);
    s.ui->buildDrawList(1920, 1080);
  };
  busyFrame(1);
  long frames = 0, before = g_allocations.load();
  for (auto _ : state) {
    busyFrame(frames % 2 ? 1.0f : -1.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_UiAllocationsPerFrame);

}  // namespace

BENCHMARK_MAIN();
