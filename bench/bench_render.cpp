// links: sb_render sb_path sb_store
// The renderer's figures, in a real window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1 where
// there is no display): one frame at 1280×720 of a level-like scene — a 4 km track, a steam engine
// with its smoke and 10 wagons, 2,000 static boxes, 20 cars, a UI of 30 widgets — as CPU
// milliseconds of the render
// thread and draw calls; and process start to the first windowed frame. Their targets are in
// bench/targets.json (scripts/run-bench holds the figures against them). Without a display it says
// so and measures nothing.

#include <benchmark/benchmark.h>
#include <time.h>
#include <algorithm>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/register_types.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/quality.h"
#include "platform/render/register_types.h"
#include "platform/render/render_module.h"
#include "platform/render/window.h"
#include "platform/store/memory_store.h"
#include "platform/ui/ui_draw_list.h"
#include "test_support.h"

namespace {

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Seconds since this process started, from the kernel's record (10 ms resolution).
double secondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::string rest = s.substr(close + 2);
  // Field 22 of the file is the start time; `rest` begins at field 3.
  size_t pos = 0;
  for (int field = 3; field < 22; ++field) pos = rest.find(' ', pos) + 1;
  const double startTicks = std::stod(rest.substr(pos));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec + now.tv_nsec / 1e9 - startTicks / sysconf(_SC_CLK_TCK);
}

sb::MeshRenderer& part(sb::World& w, sb::Object* parent, const char* mesh, glm::vec3 at,
                       glm::vec3 size, glm::vec3 color, bool isStatic) {
  sb::Object& o = w.createObject(mesh, parent);
  o.transform().setLocalPosition(at);
  o.transform().setLocalScale(size);
  auto* r = o.addComponent<sb::MeshRenderer>();
  r->mesh = mesh;
  r->color = color;
  r->isStatic = isStatic;
  return *r;
}

// The level: a gently winding 4 km track with the scenery along it.
struct Level {
  sb::MemoryStore store;
  sb::World world{store};
  sb::RenderModule* render = nullptr;
  sb::Path* track = nullptr;
  std::vector<sb::Object*> vehicles;  // engine and wagons
  std::vector<sb::Object*> cars;
  sb::Object* camera = nullptr;
  sb::UIDrawList ui;
  double distance = 300.0;

  bool open(std::string& error) {
    sb::WindowOptions options;
    options.vsync = false;
    auto window = sb::Window::open(options, error);
    if (!window) return false;
    auto module = sb::RenderModule::createWindowed(std::move(window), error);
    if (!module) return false;
    sb::registerPathTypes(world.registry());
    sb::registerRenderTypes(world.registry());
    render = &world.addModule(std::move(module));
    build();
    render->setUiSource([this](sb::World&) { return &ui; });
    render->sceneLoaded(world);
    return true;
  }

  void build() {
    sb::Object& t = world.createObject("Track");
    track = t.addComponent<sb::Path>();
    std::vector<glm::vec3> points;
    for (int i = 0; i <= 40; ++i) points.push_back({std::sin(i * 0.35f) * 60.0f, 0.0f, i * 100.0f});
    track->setPoints(points);
    auto* tr = t.addComponent<sb::MeshRenderer>();
    tr->mesh = "track";
    tr->path = track;
    tr->color = glm::vec3(1.0f);
    tr->isStatic = true;
    part(world, nullptr, "plane", {0, -0.4f, 2000}, {600, 1, 4400}, {0.36f, 0.55f, 0.27f}, true);

    // 2,000 boxes: houses, walls and posts on both sides of the line.
    for (int i = 0; i < 2000; ++i) {
      const double d = (i / 2000.0) * track->length();
      const glm::vec3 p = track->positionAtDistance(d);
      const float side = (i % 2 ? 1.0f : -1.0f) * (8.0f + (i * 37 % 50));
      const float h = 2.0f + (i * 13 % 9);
      const glm::vec3 colour(0.5f + (i % 5) * 0.1f, 0.45f + (i % 3) * 0.1f, 0.4f + (i % 4) * 0.08f);
      part(world, nullptr, "box", {p.x + side, h * 0.5f - 0.4f, p.z}, {4, h, 5}, colour, true);
    }

    // The train: an engine and 10 wagons, a body and a roof each, under one root at the origin.
    sb::Object& train = world.createObject("Train");
    for (int i = 0; i < 11; ++i) {
      sb::Object& v = world.createObject(i == 0 ? "Engine" : "Wagon", &train);
      part(world, &v, "box", {0, 1.8f, 0}, {2.8f, 2.6f, 11.5f},
           i == 0 ? glm::vec3(0.75f, 0.15f, 0.1f) : glm::vec3(0.2f, 0.35f, 0.6f), false);
      part(world, &v, "box", {0, 3.25f, 0}, {2.5f, 0.3f, 11.0f}, {0.3f, 0.3f, 0.32f}, false);
      vehicles.push_back(&v);
    }
    addSmoke(*vehicles[0]);
    // 20 cars on a road across the line, a body and a cabin each.
    for (int i = 0; i < 20; ++i) {
      sb::Object& c = world.createObject("Car");
      part(world, &c, "box", {0, 0.7f, 0}, {1.8f, 1.0f, 4.2f},
           glm::vec3(0.2f + (i % 4) * 0.2f, 0.3f, 0.8f - (i % 3) * 0.2f), false);
      part(world, &c, "box", {0, 1.5f, -0.2f}, {1.6f, 0.7f, 2.2f}, {0.8f, 0.85f, 0.9f}, false);
      cars.push_back(&c);
    }
    // Crossing lamps.
    for (int i = 0; i < 4; ++i)
      part(world, nullptr, "sphere", {-4.0f + (i % 2) * 8.0f, 3.0f, 420.0f + (i / 2) * 6.0f},
           glm::vec3(0.4f), {1, 0.15f, 0.1f}, true)
          .emissive = true;

    camera = &world.createObject("Camera");
    camera->addComponent<sb::Camera>();
    sb::Object& sun = world.createObject("Sun");
    sun.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(45, -35, 0))));
    sun.addComponent<sb::Light>();

    // 30 widgets: buttons and labels along the edges.
    for (int i = 0; i < 30; ++i) {
      const float x = 20.0f + (i % 10) * 124.0f, y = i < 10 ? 20.0f : 560.0f + (i / 10) * 60.0f;
      ui.addRect(x, y, 110, 48, {0.1f, 0.15f, 0.3f, 0.85f}, 10, {1, 1, 1, 0.9f}, 2);
      ui.addText("Button " + std::to_string(i), x, y, 110, 48, 18, {1, 1, 1, 1},
                 sb::TextAlign::Center, false, 0);
    }
  }

  // The steam engine's smoke as its prefab has it: soft particles drawn over the scene, some of
  // them across the wagons and the houses behind.
  void addSmoke(sb::Object& engine) {
    sb::Object& o = world.createObject("Smoke", &engine);
    o.transform().setLocalPosition({0.0f, 4.95f, 5.8f});
    auto* e = o.addComponent<sb::ParticleEmitter>();
    e->rate = 9.0f;
    e->life = 2.6f;
    e->startSize = 0.9f;
    e->endSize = 4.2f;
    e->rise = 2.6f;
    e->spread = 0.5f;
    e->wind = {0.6f, 0.0f, 0.3f};
    e->inherit = 0.35f;
    e->drag = 0.9f;
    e->color = glm::vec3(0.9f);
    e->opacity = 0.55f;
    e->fadeIn = 0.08f;
    e->nearFadeStart = 16.0f;
    e->nearFadeEnd = 6.0f;
    e->seed = 7;
    e->maxParticles = 48;
  }

  // Moves the train and the cars, and the camera behind the engine.
  void step(float dt) {
    distance += 15.0 * dt;
    for (size_t i = 0; i < vehicles.size(); ++i)
      track->place(vehicles[i]->transform(), distance - 12.5 * static_cast<double>(i));
    for (size_t i = 0; i < cars.size(); ++i) {
      const float x = std::fmod(static_cast<float>(distance) * 0.8f + i * 9.0f, 180.0f) - 90.0f;
      cars[i]->transform().setLocalPosition({x, 0.0f, 420.0f + (i % 2) * 5.0f});
      cars[i]->transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(0, 90, 0))));
    }
    const sb::Transform& engine = vehicles[0]->transform();
    camera->transform().setPosition(engine.position() - engine.forward() * 22.0f +
                                    glm::vec3(0, 7, 0));
    camera->transform().setRotation(glm::quatLookAtLH(
        glm::normalize(engine.position() + glm::vec3(0, 2, 0) - camera->transform().position()),
        glm::vec3(0, 1, 0)));
    world.frame(dt);
  }
};

std::unique_ptr<Level> g_level;
double g_startToFirstFrameMs = -1;

void BM_WindowedFrame(benchmark::State& state) {
  if (!g_level) {
    state.SkipWithError("no display (run under xvfb-run -a)");
    return;
  }
  const auto tier = static_cast<sb::QualityTier>(state.range(0));
  g_level->render->setQuality(tier);
  for (int i = 0; i < 10; ++i) g_level->step(sbtest::kFrame);  // the tier's targets made
  double cpu = 0, wall = 0;
  uint32_t colourCalls = 0, shadowCalls = 0;
  uint64_t tris = 0;
  int frames = 0;
  for (auto _ : state) {
    const double c0 = threadCpuMs();
    const auto w0 = std::chrono::steady_clock::now();
    g_level->step(sbtest::kFrame);
    cpu += threadCpuMs() - c0;
    wall +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    // The most in any frame: the far shadow cascade is drawn every other frame.
    const sb::RenderStats& stats = g_level->render->stats();
    colourCalls = std::max(colourCalls, stats.drawCalls - stats.shadowDrawCalls);
    shadowCalls = std::max(shadowCalls, stats.shadowDrawCalls);
    tris = g_level->render->stats().triangles;
    ++frames;
  }
  state.counters["cpu_ms"] = cpu / frames;
  state.counters["wall_ms"] = wall / frames;
  state.counters["draw_calls"] = colourCalls;
  state.counters["shadow_calls"] = shadowCalls;
  state.counters["triangles"] = static_cast<double>(tris);
  std::printf(
      "windowed frame 1280x720 at %s (4 km track, engine and its smoke + 10 wagons, 2,000 static "
      "boxes, 20 cars, 30 widgets): %.2f ms CPU (render thread), %.2f ms wall, %u draw calls (the "
      "most in a frame) in "
      "the colour "
      "pass and %u in the shadow passes, %llu triangles, %u static batches\n",
      sb::tierName(tier), cpu / frames, wall / frames, colourCalls, shadowCalls,
      static_cast<unsigned long long>(tris), g_level->render->stats().staticBatches);
}
BENCHMARK(BM_WindowedFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->ArgName("tier")
    ->Arg(static_cast<int>(sb::QualityTier::Low))
    ->Arg(static_cast<int>(sb::QualityTier::Medium))
    ->Arg(static_cast<int>(sb::QualityTier::High));

}  // namespace

int main(int argc, char** argv) {
  const double atMain = secondsSinceProcessStart();
  auto level = std::make_unique<Level>();
  std::string error;
  if (level->open(error)) {
    // The first frame that draws: the level's batches may take a few frames to build.
    do level->step(sbtest::kFrame);
    while (level->render->building());
    g_startToFirstFrameMs = secondsSinceProcessStart() * 1e3;
    std::printf(
        "process start to first windowed frame of the level: %.0f ms (of which before main: %.0f "
        "ms; /proc start time, 10 ms resolution)\n",
        g_startToFirstFrameMs, atMain * 1e3);
    g_level = std::move(level);
  } else {
    std::printf("bench_render: %s\n", error.c_str());
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // SB_BENCH_SHOT=FILE keeps a picture of the last frame, to look at.
  if (const char* shot = std::getenv("SB_BENCH_SHOT"); shot && g_level)
    if (!g_level->render->screenshot(shot, error)) std::printf("bench_render: %s\n", error.c_str());
  g_level.reset();
  return 0;
}
