// The render module's gathering, against a recording backend: static batching after a scene load,
// moving objects drawn one by one sharing one mesh per shape, batches that lose a member when it
// moves or hides, batches built a step a frame, cameras and lights chosen in scene order, local
// bounds, the particles' simulation and gathering, a level's sky and lamps, and the null backend.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/register_types.h"
#include "platform/render/camera.h"
#include "platform/render/frustum.h"
#include "platform/render/lamps.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/register_types.h"
#include "platform/render/render_module.h"
#include "platform/render/sky.h"
#include "platform/render/static_meshes.h"
#include "platform/store/memory_store.h"
#include "temp_dir.h"
#include "test_support.h"

namespace sb {
namespace {

// Keeps what the module uploads and the last frame it was asked to draw.
class RecordingBackend final : public RenderBackend {
 public:
  bool drawsFrames() const override { return true; }
  // Ids count up from 1 and are not reused after a destroy, so two different ids mean two separate
  // uploads. Only the triangle count is kept, three indices to a triangle: a box of 36 indices is
  // stored as 12.
  MeshId createMesh(const MeshData& mesh) override {
    meshes[next] = mesh.indices.size() / 3;
    return next++;
  }
  // Erasing here keeps the map down to live uploads. A test that looks up a drawn item with
  // `meshes.at` therefore also fails, by exception, if the module draws a mesh it has already
  // destroyed.
  void destroyMesh(MeshId id) override { meshes.erase(id); }
  // A fixed 16:9 surface, so what falls inside the view does not depend on the machine running the
  // tests.
  void surfaceSize(int& w, int& h, float& s) const override {
    w = 1280;
    h = 720;
    s = 1.0f;
  }
  // The frame is copied whole because the tests read it after `world.frame` has returned. One draw
  // call is counted per item, whatever its size.
  void draw(const RenderFrame& f, RenderStats& stats) override {
    last = f;
    stats.drawCalls = static_cast<uint32_t>(f.items.size());
  }
  void present() override { ++presents; }
  bool readPixels(int&, int&, std::vector<uint8_t>&, std::string& e) override {
    e = "recording backend";
    return false;
  }

  std::map<MeshId, size_t> meshes;  // live meshes and their triangle counts
  MeshId next = 1;
  RenderFrame last;
  int presents = 0;
};

// The world owns the module, the module owns the backend, and the camera component belongs to an
// object of the world. The three raw pointers below are only views into that chain and stay usable
// as long as `world` does.
class RenderModuleTest : public ::testing::Test {
 protected:
  RenderModuleTest() {
    registerPathTypes(world.registry());
    registerRenderTypes(world.registry());
    auto b = std::make_unique<RecordingBackend>();
    // The address has to be taken before the move two lines down, which leaves `b` null.
    backend = b.get();
    module = &world.addModule(std::make_unique<RenderModule>(std::move(b), nullptr));
    Object& cam = world.createObject("Camera");
    // With no rotation the camera looks along +z from z = -30, so boxes near the origin are in
    // front of it.
    cam.transform().setLocalPosition({0, 5, -30});
    camera = cam.addComponent<Camera>();
  }

  // The mesh name is left at its default, which the triangle counts below rely on being the
  // 12-triangle box. The returned reference is good until the object is destroyed.
  MeshRenderer& box(const char* name, glm::vec3 at, bool isStatic, glm::vec3 color = {1, 1, 1},
                    bool emissive = false) {
    Object& o = world.createObject(name);
    o.transform().setLocalPosition(at);
    auto* r = o.addComponent<MeshRenderer>();
    r->isStatic = isStatic;
    r->color = color;
    r->emissive = emissive;
    return *r;
  }

  // Items of the last frame drawn with an identity model matrix: the static batches.
  size_t batchItems() const {
    // Batches are baked in world space and so need no model matrix. A moving object standing
    // unturned and unscaled at the origin would be counted too, so tests that use this keep their
    // moving objects away from it. Exact comparison is fine, since the identity is set and not
    // computed.
    return std::count_if(backend->last.items.begin(), backend->last.items.end(),
                         [](const DrawItem& i) { return i.model == glm::mat4(1.0f); });
  }

  // Declared ahead of `world`, which is constructed from it: members are initialised in this order
  // and destroyed in reverse.
  MemoryStore store;
  World world{store};
  RecordingBackend* backend = nullptr;
  RenderModule* module = nullptr;
  Camera* camera = nullptr;
};

TEST_F(RenderModuleTest, StaticObjectsMergeAndMovingOnesShareOneMeshPerShape) {
  for (int i = 0; i < 40; ++i)
    box("Wall", {static_cast<float>(i % 8) * 2.0f, 0, static_cast<float>(i / 8) * 2.0f}, true,
        i % 2 ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1));
  box("Lamp", {0, 3, 0}, true, {1, 0.2f, 0.1f}, true);
  box("Lamp", {4, 3, 0}, true, {1, 0.2f, 0.1f}, true);
  std::vector<MeshRenderer*> cars;
  for (int i = 0; i < 5; ++i) cars.push_back(&box("Car", {i * 3.0f, 0.5f, 10}, false));
  module->sceneLoaded(world);
  world.frame(sbtest::kFrame);

  EXPECT_EQ(module->stats().staticBatches, 2u);  // lit and emissive, all in one chunk
  EXPECT_EQ(batchItems(), 2u);
  EXPECT_EQ(module->stats().dynamicDraws, 5u);
  std::set<MeshId> carMeshes;
  for (const DrawItem& i : backend->last.items)
    if (i.model != glm::mat4(1.0f)) carMeshes.insert(i.mesh);
  EXPECT_EQ(carMeshes.size(), 1u);
  EXPECT_EQ(backend->last.glows.size(), 2u);  // one halo per lamp
  // At High the cars cast into the sun's shadow map; at Low they have blob shadows instead.
  EXPECT_EQ(backend->last.shadows.size(), 0u);
  EXPECT_EQ(backend->last.cascades, 2);
  std::set<std::vector<float>> casters;  // each car's model matrix, in one cascade or both
  for (const DrawItem& i : backend->last.casters)
    if (i.model != glm::mat4(1.0f)) casters.insert({&i.model[0][0], &i.model[0][0] + 16});
  EXPECT_EQ(casters.size(), 5u);
  EXPECT_EQ(backend->presents, 1);
  // The lit batch holds 40 boxes of 12 triangles.
  size_t biggest = 0;
  for (auto& [id, tris] : backend->meshes) biggest = std::max(biggest, tris);
  EXPECT_EQ(biggest, 40u * 12u);
  module->setQuality(QualityTier::Low);
  world.frame(sbtest::kFrame);
  EXPECT_EQ(backend->last.shadows.size(), 5u);
  EXPECT_EQ(backend->last.cascades, 0);
  EXPECT_TRUE(backend->last.casters.empty());
}

TEST_F(RenderModuleTest, AStaticObjectThatMovesOrHidesLeavesItsBatch) {
  MeshRenderer& a = box("A", {0, 0, 0}, true);
  MeshRenderer& b = box("B", {2, 0, 0}, true);
  box("C", {4, 0, 0}, true);
  module->sceneLoaded(world);
  world.frame(sbtest::kFrame);
  ASSERT_EQ(module->stats().dynamicDraws, 0u);

  a.transform().setLocalPosition({0, 1, 0});
  world.frame(sbtest::kFrame);
  EXPECT_EQ(module->stats().dynamicDraws, 1u);
  EXPECT_EQ(batchItems(), 1u);
  size_t batchTris = 0;
  for (const DrawItem& i : backend->last.items)
    if (i.model == glm::mat4(1.0f)) batchTris = backend->meshes.at(i.mesh);
  EXPECT_EQ(batchTris, 2u * 12u);

  b.object().setActive(false);
  world.frame(sbtest::kFrame);
  EXPECT_EQ(module->stats().dynamicDraws, 1u);
  for (const DrawItem& i : backend->last.items)
    if (i.model == glm::mat4(1.0f)) batchTris = backend->meshes.at(i.mesh);
  EXPECT_EQ(batchTris, 12u);
  // Shown again it draws on its own until the next scene load.
  b.object().setActive(true);
  world.frame(sbtest::kFrame);
  EXPECT_EQ(module->stats().dynamicDraws, 2u);
}

// Triangles in the live meshes that the last frame drew with an identity model matrix.
size_t batchTriangles(const RecordingBackend& backend) {
  size_t n = 0;
  for (const DrawItem& i : backend.last.items)
    if (i.model == glm::mat4(1.0f)) n += backend.meshes.at(i.mesh);
  return n;
}

// A step a frame (budget 0): a new scene is not drawn until its batches are all built, and a box
// destroyed at any point of the build is left out of them.
TEST_F(RenderModuleTest, ASceneBuiltAStepAFrameIsDrawnOnlyWhole) {
  const int kBoxes = 30;
  for (int destroyAfter = 0; destroyAfter <= 4; ++destroyAfter) {
    SCOPED_TRACE("destroyed after step " + std::to_string(destroyAfter));
    module->setBuildBudget(0.0);
    std::vector<MeshRenderer*> boxes;
    // Three chunks of the ground and a lamp: four batches.
    for (int i = 0; i < kBoxes; ++i)
      boxes.push_back(&box("Wall", {static_cast<float>(i % 3) * 250.0f, 0, 5.0f + i}, true));
    box("Lamp", {0, 3, 0}, true, {1, 0.2f, 0.1f}, true);
    module->sceneLoaded(world);
    backend->presents = 0;
    int frames = 0;
    for (; module->building() || frames == 0; ++frames) {
      if (frames == destroyAfter) world.destroy(boxes[0]->object());
      world.frame(sbtest::kFrame);
      if (module->building()) {
        EXPECT_EQ(backend->presents, 0) << "frame " << frames;
      }
      ASSERT_LT(frames, 20);
    }
    EXPECT_GE(frames, 5);  // the load's frame, finding the meshes, the plan, a batch per step
    EXPECT_EQ(backend->presents, 1);
    EXPECT_EQ(module->stats().staticBatches, 4u);
    world.frame(sbtest::kFrame);
    size_t uploaded = 0;  // in every batch, in view or not
    for (auto& [id, triangles] : backend->meshes) uploaded += triangles;
    EXPECT_EQ(uploaded, static_cast<size_t>(kBoxes) * 12u);  // 29 walls and a lamp
    EXPECT_EQ(module->stats().dynamicDraws, 0u);
    for (auto& o : world.objects())
      if (o->name() != "Camera") world.destroy(*o);
    world.frame(sbtest::kFrame);
  }
}

// A screenshot taken while the first frames are held (the windowed game's `--frames 1
// --screenshot` on a slow machine) finishes the batches and draws the scene.
TEST_F(RenderModuleTest, AScreenshotWhileTheBatchesAreBuiltFinishesThem) {
  for (int i = 0; i < 10; ++i) box("Wall", {i * 2.0f, 0, 5}, true);
  module->setBuildBudget(0.0);
  module->sceneLoaded(world);
  world.frame(sbtest::kFrame);
  ASSERT_TRUE(module->building());
  std::string error;
  EXPECT_FALSE(
      module->screenshot((sbtest::processTempDir() / "never-written.png").string(), error));
  EXPECT_EQ(error, "recording backend");  // it got as far as reading the pixels back
  EXPECT_FALSE(module->building());
  EXPECT_EQ(batchTriangles(*backend), 10u * 12u);
}

// At run time the old batches keep being drawn while the new ones are built.
TEST_F(RenderModuleTest, ARebuildWhileTheSceneRunsKeepsDrawingTheOldBatches) {
  box("Wall", {0, 0, 5}, true);
  Object& props = world.createObject("Props");
  auto* group = props.addComponent<StaticMeshes>();
  for (int i = 0; i < 4; ++i) group->add("box", {2.0f * i, 0, 8}, {}, {1, 1, 1}, {0, 1, 0});
  props.setActive(false);
  module->sceneLoaded(world);
  world.frame(sbtest::kFrame);
  ASSERT_EQ(batchTriangles(*backend), 12u);

  module->setBuildBudget(0.0);
  props.setActive(true);
  int frames = 0;
  for (world.frame(sbtest::kFrame); module->building(); world.frame(sbtest::kFrame), ++frames) {
    EXPECT_EQ(backend->presents, frames + 2);
    EXPECT_EQ(batchTriangles(*backend), 12u);
    ASSERT_LT(frames, 10);
  }
  EXPECT_GE(frames, 2);
  EXPECT_EQ(batchTriangles(*backend), 5u * 12u);
}

TEST_F(RenderModuleTest, OutOfViewObjectsAreCulledAndTheFirstCameraAndLightWin) {
  box("Ahead", {0, 0, 10}, false);
  box("Behind", {0, 0, -80}, false);
  Object& second = world.createObject("OtherCamera");
  second.transform().setLocalPosition({0, 5, -200});
  second.addComponent<Camera>();
  Object& sun = world.createObject("Sun");
  sun.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(90, 0, 0))));  // straight down
  sun.addComponent<Light>()->intensity = 0.5f;
  world.frame(sbtest::kFrame);
  EXPECT_EQ(backend->last.eye, glm::vec3(0, 5, -30));
  EXPECT_EQ(module->stats().dynamicDraws, 1u);
  EXPECT_NEAR(backend->last.toSun.y, 1.0f, 1e-5f);
  EXPECT_NEAR(backend->last.sunColor.x, 0.5f, 1e-5f);

  // The cut-scene's way of switching shots: deactivate one camera, the next one renders.
  camera->object().setActive(false);
  world.frame(sbtest::kFrame);
  EXPECT_EQ(backend->last.eye, glm::vec3(0, 5, -200));
  EXPECT_EQ(module->stats().dynamicDraws, 2u);  // both boxes are ahead of this one
}

// A level brings its sky and fog with it (a Sky among its objects) and takes them away again:
// deactivated or destroyed, the camera's own are drawn (the menus' daylight after a night level).
TEST_F(RenderModuleTest, ASkyReplacesTheCamerasUntilItsLevelIsDeactivatedOrDestroyed) {
  camera->fogStart = 150.0f;
  camera->fogEnd = 900.0f;
  camera->skyHorizon = {0.8f, 0.85f, 0.9f};
  Object& level = world.createObject("Level");
  Object& daylight = world.createObject("Daylight");
  daylight.setParent(&level);
  auto* sky = daylight.addComponent<Sky>();
  sky->fogStart = 40.0f;
  sky->fogEnd = 300.0f;
  sky->skyHorizon = {0.05f, 0.06f, 0.1f};
  sky->clouds = 3.0f;  // clamped to a full cover
  const auto drawnFog = [&] {
    world.frame(sbtest::kFrame);
    return glm::vec3(backend->last.fogStart, backend->last.fogEnd, backend->last.skyHorizon.x);
  };
  EXPECT_EQ(drawnFog(), glm::vec3(40, 300, 0.05f));
  EXPECT_EQ(backend->last.clouds, 1.0f);
  level.setActive(false);
  EXPECT_EQ(drawnFog(), glm::vec3(150, 900, 0.8f));
  level.setActive(true);
  EXPECT_EQ(drawnFog(), glm::vec3(40, 300, 0.05f));
  world.destroy(level);
  EXPECT_EQ(drawnFog(), glm::vec3(150, 900, 0.8f));
}

// Lamps light after dark only, the ones whose light reaches nearest the eye first, as many as the
// tier draws; those out of view are passed over.
TEST_F(RenderModuleTest, LampsLightAfterDarkNearestFirstAsManyAsTheTierDraws) {
  Object& sunObject = world.createObject("Sun");
  auto* sun = sunObject.addComponent<Light>();
  Object& street = world.createObject("Street");
  auto* lamps = street.addComponent<Lamps>();
  lamps->range = 10.0f;
  lamps->intensity = 2.0f;
  lamps->color = {1.0f, 0.5f, 0.5f};
  for (int i = 9; i >= 0; --i) lamps->positions.push_back({3.0f, 6.0f, 20.0f * i});
  lamps->positions.push_back({0.0f, 6.0f, -60.0f});  // behind the camera, out of view
  struct Case {
    float sunPitch;  // degrees above the horizon
    QualityTier tier;
    int lit;
  } cases[] = {{48, QualityTier::High, 0},
               {-15, QualityTier::High, 6},
               {-15, QualityTier::Low, 3},
               {-15, QualityTier::Medium, 6}};
  for (const Case& c : cases) {
    sunObject.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(c.sunPitch, 0, 0))));
    module->setQuality(c.tier);
    world.frame(sbtest::kFrame);
    const RenderFrame& f = backend->last;
    ASSERT_EQ(f.lampCount, c.lit) << c.sunPitch << " " << tierName(c.tier);
    for (int i = 0; i < f.lampCount; ++i) {
      EXPECT_EQ(f.lamps[i].position, glm::vec3(3.0f, 6.0f, 20.0f * i)) << i;
      EXPECT_EQ(f.lamps[i].coneCos, -2.0f);
      EXPECT_EQ(f.lamps[i].range, 10.0f);
    }
    // The colour is made linear and takes the intensity; the nearest is well before the fade.
    if (f.lampCount > 0) {
      EXPECT_NEAR(f.lamps[0].color.y, 0.25f * 2.0f * f.night, 1e-5f);
    }
  }
  EXPECT_EQ(backend->last.night, 1.0f);
  sun->setEnabled(false);  // the default sun stands high: day again
  world.frame(sbtest::kFrame);
  EXPECT_EQ(backend->last.lampCount, 0);
}

// Lamps beside the camera, whose pools lie out of the picture, give way to those ahead.
TEST_F(RenderModuleTest, LampsAheadOfTheCameraComeBeforeLampsBesideIt) {
  Object& sunObject = world.createObject("Sun");
  sunObject.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(-20, 0, 0))));
  sunObject.addComponent<Light>();
  Object& street = world.createObject("Street");
  auto* lamps = street.addComponent<Lamps>();
  lamps->range = 10.0f;
  lamps->positions = {{20, 6, -30}, {-20, 6, -30}, {20, 6, 0}, {-20, 6, 0}, {20, 6, 10}};
  module->setQuality(QualityTier::Low);
  world.frame(sbtest::kFrame);
  const RenderFrame& f = backend->last;
  ASSERT_EQ(f.lampCount, 3);
  for (int i = 0; i < f.lampCount; ++i) EXPECT_GE(f.lamps[i].position.z, 0.0f) << i;
}

// A spot shines along its object's forward axis within its cone; the last lamp lit fades as the
// next one comes as near, so that the lit set changes without a jump.
TEST_F(RenderModuleTest, ASpotShinesAlongItsObjectAndTheLastLampLitFadesOut) {
  Object& sunObject = world.createObject("Sun");
  sunObject.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(-20, 0, 0))));
  sunObject.addComponent<Light>();
  Object& engine = world.createObject("Headlight");
  engine.transform().setLocalPosition({0, 3, 0});
  engine.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(12, 0, 0))));
  auto* beam = engine.addComponent<Lamps>();
  beam->spotAngle = 22.0f;
  beam->range = 70.0f;
  Object& street = world.createObject("Street");
  auto* lamps = street.addComponent<Lamps>();
  lamps->range = 10.0f;
  module->setQuality(QualityTier::Low);  // three lamps: the beam and two street lamps
  struct Case {
    float third;         // the third street lamp's distance past the second's
    float secondWeight;  // the second street lamp's share of its light
  } cases[] = {{30.0f, 1.0f}, {7.5f, 0.5f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    lamps->positions = {{0, 5, 10}, {0, 5, 20}, {0, 5, 20 + c.third}};
    world.frame(sbtest::kFrame);
    const RenderFrame& f = backend->last;
    ASSERT_EQ(f.lampCount, 3);
    EXPECT_EQ(f.lamps[0].position, glm::vec3(0, 3, 0)) << "the long beam first";
    EXPECT_NEAR(f.lamps[0].coneCos, std::cos(glm::radians(22.0f)), 1e-5f);
    EXPECT_NEAR(f.lamps[0].direction.y, -std::sin(glm::radians(12.0f)), 1e-5f) << "tipped down";
    EXPECT_NEAR(f.lamps[0].direction.z, std::cos(glm::radians(12.0f)), 1e-5f);
    EXPECT_EQ(f.lamps[1].position, glm::vec3(0, 5, 10));
    EXPECT_NEAR(f.lamps[2].color.x, c.secondWeight, 1e-4f) << c.third;
  }
}

TEST_F(RenderModuleTest, ALongStaticObjectDrawsOnlyWhatIsInView) {
  // 2 km of straight track from z = -500; the camera stands at z = -30 with a far plane of 500 m.
  Object& t = world.createObject("Track");
  auto* path = t.addComponent<Path>();
  std::vector<glm::vec3> points;
  for (int i = 0; i <= 4; ++i) points.push_back({0, 0, -500.0f + i * 500.0f});
  path->setPoints(points);
  auto* r = t.addComponent<MeshRenderer>();
  r->mesh = "track";
  r->path = path;
  r->isStatic = true;
  camera->farPlane = 500.0f;
  module->sceneLoaded(world);
  struct Case {
    float yaw;         // degrees; 0 looks along +z
    float zFrom, zTo;  // the part drawn, out to the ends of its sections of 50 m
  } cases[] = {{0, -50, 500}, {180, -500, 0}};
  for (const Case& c : cases) {
    camera->transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(0, c.yaw, 0))));
    world.frame(sbtest::kFrame);
    // The track is built in passes along its length (bed, rails, sleepers): a draw per pass.
    const auto& items = backend->last.items;
    ASSERT_FALSE(items.empty());
    EXPECT_LE(items.size(), 10u) << c.yaw;
    size_t triangles = 0;
    for (const DrawItem& item : items) {
      EXPECT_EQ(item.mesh, items[0].mesh);
      triangles += item.indexCount / 3;
    }
    const double drawn = static_cast<double>(triangles) / backend->meshes.at(items[0].mesh);
    EXPECT_NEAR(drawn, (c.zTo - c.zFrom) / 2000.0, 0.02) << c.yaw;
  }
}

TEST_F(RenderModuleTest, DestroyedRenderersLeaveTheModule) {
  MeshRenderer& a = box("A", {0, 0, 0}, false);
  box("B", {0, 0, 0}, false);
  world.frame(sbtest::kFrame);
  EXPECT_EQ(module->rendererCount(), 2u);
  world.destroy(a.object());
  world.frame(sbtest::kFrame);
  EXPECT_EQ(module->rendererCount(), 1u);
  EXPECT_EQ(module->stats().dynamicDraws, 1u);
}

TEST_F(RenderModuleTest, NoCameraDrawsOnlyTheBackground) {
  box("A", {0, 0, 10}, false);
  camera->setEnabled(false);
  world.frame(sbtest::kFrame);
  EXPECT_FALSE(backend->last.hasCamera);
  EXPECT_TRUE(backend->last.items.empty());
}

TEST(MeshRendererBounds, LocalBoundsIgnoreScaleAndTheWorldBoxFollowsIt) {
  MemoryStore store;
  World world(store);
  registerPathTypes(world.registry());
  registerRenderTypes(world.registry());
  struct Case {
    const char* mesh;
    bool known;
    glm::vec3 min, max;
  } cases[] = {{"box", true, glm::vec3(-0.5f), glm::vec3(0.5f)},
               {"sphere", true, glm::vec3(-0.5f), glm::vec3(0.5f)},
               {"plane", true, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
               {"teapot", false, {}, {}},
               {"track", false, {}, {}}};  // no path set
  for (const Case& c : cases) {
    Object& o = world.createObject(c.mesh);
    // Three different scales, so a local box that wrongly took in the scale would differ from the
    // expected one on each axis where the shape has size.
    o.transform().setLocalScale({2, 3, 4});
    o.transform().setLocalPosition({10, 0, 0});
    auto* r = o.addComponent<MeshRenderer>();
    r->mesh = c.mesh;
    glm::vec3 lo, hi;
    ASSERT_EQ(r->localBounds(lo, hi), c.known) << c.mesh;
    // An unknown shape reports no bounds, and `lo` and `hi` were never initialised, so they must
    // not be read.
    if (!c.known) continue;
    EXPECT_EQ(lo, c.min) << c.mesh;
    EXPECT_EQ(hi, c.max) << c.mesh;
    glm::vec3 wlo, whi;
    transformBounds(o.transform().localToWorld(), lo, hi, wlo, whi);
    // Scaled by 2 about x = 10 the unit shape spans 9..11. Height is left out because the table is
    // shared with the plane, whose height is 0 and not 3.
    EXPECT_NEAR(whi.x - wlo.x, 2.0f, 1e-5f);
    EXPECT_NEAR(whi.z - wlo.z, 4.0f, 1e-5f);
    EXPECT_NEAR(wlo.x, 9.0f, 1e-5f);
  }
}

TEST(MeshRendererBounds, TrackBoundsFollowItsPath) {
  MemoryStore store;
  World world(store);
  registerPathTypes(world.registry());
  registerRenderTypes(world.registry());
  Object& o = world.createObject("Track");
  auto* path = o.addComponent<Path>();
  // The path bends to x = 50 at its far end, so the bounds have to follow the curve on X as well
  // as Z. The checks are one-sided, as the bed's width and the curve add to the exact extent.
  path->setPoints({{0, 0, 0}, {0, 0, 100}, {50, 0, 200}});
  auto* r = o.addComponent<MeshRenderer>();
  r->mesh = "track";
  r->path = path;
  glm::vec3 lo, hi;
  ASSERT_TRUE(r->localBounds(lo, hi));
  EXPECT_LT(lo.z, 0.5f);
  EXPECT_GT(hi.z, 199.0f);
  EXPECT_GT(hi.x, 49.0f);
  EXPECT_LT(lo.x, -0.5f);  // the bed is wider than the curve
}

TEST(NullBackend, HeadlessFramesDrawNothingAndScreenshotsSayWhy) {
  MemoryStore store;
  World world(store);
  registerRenderTypes(world.registry());
  auto& module = world.addModule(std::make_unique<RenderModule>());
  world.createObject("Camera").addComponent<Camera>();
  for (int i = 0; i < 10; ++i) {
    auto* r = world.createObject("Box").addComponent<MeshRenderer>();
    r->isStatic = i % 2 == 0;
  }
  module.sceneLoaded(world);
  for (int i = 0; i < 3; ++i) world.frame(sbtest::kFrame);
  EXPECT_TRUE(module.headless());
  EXPECT_EQ(module.window(), nullptr);
  EXPECT_EQ(module.stats().drawCalls, 0u);
  EXPECT_EQ(module.stats().triangles, 0u);
  EXPECT_EQ(module.stats().staticBatches, 0u);
  EXPECT_EQ(module.stats().cpuMs, 0.0);
  std::string error;
  EXPECT_FALSE(module.screenshot((sbtest::processTempDir() / "never-written.png").string(), error));
  EXPECT_NE(error.find("headless"), std::string::npos) << error;
}

// --- Particles ---------------------------------------------------------------------------------

std::vector<ParticleEmitter::Particle> live(const ParticleEmitter& e) {
  return {e.particles(), e.particles() + e.count()};
}

TEST_F(RenderModuleTest, ParticlesFollowGameTimeAndTheirSeedAlone) {
  const auto run = [](int32_t seed, int frames) {
    MemoryStore s;
    World w(s);
    registerRenderTypes(w.registry());
    Object& o = w.createObject("Smoke");
    auto* e = o.addComponent<ParticleEmitter>();
    e->seed = seed;
    for (int i = 0; i < frames; ++i) w.frame(sbtest::kFrame);
    return live(*e);
  };
  const auto a = run(3, 90);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, run(3, 90)) << "the same drive shows the same smoke";
  EXPECT_NE(a, run(4, 90)) << "another seed, other smoke";
  // Paused, nothing moves or leaves.
  Object& o = world.createObject("Smoke");
  auto* e = o.addComponent<ParticleEmitter>();
  for (int i = 0; i < 60; ++i) world.frame(sbtest::kFrame);
  const auto before = live(*e);
  world.setTimeScale(0.0f);
  for (int i = 0; i < 30; ++i) world.frame(sbtest::kFrame);
  EXPECT_EQ(live(*e), before);
}

TEST_F(RenderModuleTest, ParticlesRiseGrowThinAndTrailBehindARunningEmitter) {
  Object& o = world.createObject("Chimney");
  auto* e = o.addComponent<ParticleEmitter>();
  e->wind = {2.0f, 0.0f, 0.0f};
  e->spread = 0.0f;
  e->life = 2.0f;
  e->maxParticles = 16;
  world.frame(sbtest::kFrame);
  const ParticleEmitter::Particle* storage = e->particles();
  // At 20 m/s along +Z: the smoke stays in the air behind, drifting with the wind.
  for (int i = 0; i < 240; ++i) {
    o.transform().translateWorld({0, 0, 20.0f / 60});
    world.frame(sbtest::kFrame);
  }
  ASSERT_GT(e->count(), 4u);
  EXPECT_LE(e->count(), 16u) << "never more than its storage";
  EXPECT_EQ(e->particles(), storage) << "the storage made for the first one is kept";
  const glm::vec3 at = o.transform().position();
  for (const auto& p : live(*e)) {
    EXPECT_LT(p.position.z, at.z + 0.01f);
    EXPECT_GE(p.position.x, 0.0f);
    EXPECT_GE(p.position.y, 0.0f);
  }
  // Older is larger and thinner, once past its fade-in.
  ParticleEmitter::Particle young, old;
  young.life = old.life = 2.0f;
  young.age = 0.4f;
  old.age = 1.6f;
  EXPECT_LT(e->sizeOf(young), e->sizeOf(old));
  EXPECT_GT(e->alphaOf(young), e->alphaOf(old));
  young.age = 0.0f;
  EXPECT_EQ(e->alphaOf(young), 0.0f) << "a puff thickens as it leaves";
  // Switched off, the last ones die away; a burst goes out each time it is enabled.
  e->emitting = false;
  for (int i = 0; i < 180; ++i) world.frame(sbtest::kFrame);
  EXPECT_EQ(e->count(), 0u);
  e->burst = 12;
  e->setEnabled(false);
  e->setEnabled(true);
  EXPECT_EQ(e->count(), 12u);
}

TEST_F(RenderModuleTest, ParticlesAreDrawnFarToNearFadedNearTheEyeAndCulledOutOfView) {
  // The camera at (0, 5, -30) looks along +Z.
  const auto emitter = [&](glm::vec3 at, bool additive) {
    Object& o = world.createObject("Emitter");
    o.transform().setLocalPosition(at);
    auto* e = o.addComponent<ParticleEmitter>();
    e->rise = e->spread = 0.0f;
    e->drag = 0.0f;
    e->additive = additive;
    e->startSize = e->endSize = 1.0f;
    e->fadeIn = 0.0f;
    e->life = 10.0f;
    return e;
  };
  emitter({0, 5, 20}, false);
  emitter({0, 5, 60}, false);
  emitter({3, 5, 40}, true);
  emitter({0, 5, -28}, false);   // 2 m from the eye: faded out
  emitter({0, 5, -200}, false);  // behind the eye
  for (int i = 0; i < 30; ++i) world.frame(sbtest::kFrame);
  const auto& sprites = backend->last.particles;
  ASSERT_FALSE(sprites.empty());
  const glm::vec3 eye(0, 5, -30);
  bool additiveSeen = false;
  float last = 1e9f;
  for (const ParticleSprite& s : sprites) {
    EXPECT_GT(s.center.z, -27.0f) << "near the eye or behind it: not drawn";
    EXPECT_GT(s.color.w, 0.0f);
    if (s.additive) {
      additiveSeen = true;
      continue;
    }
    EXPECT_FALSE(additiveSeen) << "the blended ones come first";
    const float d = glm::distance(s.center, eye);
    EXPECT_LE(d, last + 1e-3f) << "far to near";
    last = d;
  }
  EXPECT_TRUE(additiveSeen);
}

TEST(RenderTypes, SceneFieldNamesAreRegistered) {
  MemoryStore store;
  World world(store);
  registerPathTypes(world.registry());
  registerRenderTypes(world.registry());
  struct Case {
    const char* type;
    std::vector<const char*> fields;
  } cases[] = {
      {"MeshRenderer", {"mesh", "color", "emissive", "path", "isStatic", "segments"}},
      {"Camera", {"fieldOfView", "near", "far", "skyTop", "skyHorizon", "clearColor", "fogEnd"}},
      {"Light", {"color", "intensity", "ambient"}},
      {"Sky", {"skyTop", "skyHorizon", "fogStart", "fogEnd", "clouds"}},
      {"Lamps", {"positions", "color", "intensity", "range", "spotAngle"}},
      {"ParticleEmitter",
       {"rate", "burst", "life", "startSize", "endSize", "wind", "inherit", "opacity", "additive",
        "nearFadeStart", "nearFadeEnd", "seed"}},
  };
  for (const Case& c : cases) {
    const TypeInfo* t = world.registry().find(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    for (const char* f : c.fields) EXPECT_NE(t->field(f), nullptr) << c.type << "." << f;
  }
  EXPECT_EQ(world.registry().find("MeshRenderer")->field("path")->componentType, "Path");
}

}  // namespace
}  // namespace sb
