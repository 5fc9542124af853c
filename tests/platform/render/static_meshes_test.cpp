// StaticMeshes: many static meshes in one component, batched exactly as the same meshes on static
// MeshRenderers of child objects; its local bounds; leaving and rejoining the batches.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/register_types.h"
#include "platform/render/render_module.h"
#include "platform/render/static_meshes.h"
#include "platform/store/memory_store.h"
#include "test_support.h"

namespace sb {
namespace {

// Keeps every mesh the module uploads, whole, and the last frame.
class KeepingBackend final : public RenderBackend {
 public:
  bool drawsFrames() const override { return true; }
  // The ids count up from 1 and are not reused, and the map is sorted by id, so walking it gives
  // the meshes in upload order. Comparing the batches of two scenes by index depends on this.
  MeshId createMesh(const MeshData& mesh) override {
    meshes[next] = mesh;
    return next++;
  }
  // An erased mesh drops out of the map, so what is left is what the module still holds on the
  // backend. The tests that hide, disable or destroy meshes count on it.
  void destroyMesh(MeshId id) override { meshes.erase(id); }
  void surfaceSize(int& w, int& h, float& s) const override {
    w = 1280;
    h = 720;
    s = 1.0f;
  }
  // The frame is copied, so its items and glows can be read after the world's frame has ended.
  // Each draw replaces the one before.
  void draw(const RenderFrame& f, RenderStats&) override { last = f; }
  void present() override {}
  bool readPixels(int&, int&, std::vector<uint8_t>&, std::string& e) override {
    e = "keeping backend";
    return false;
  }

  std::map<MeshId, MeshData> meshes;
  MeshId next = 1;
  RenderFrame last;
};

// One static mesh in its parent's space. The rotation is in degrees about X, Y and Z, as
// eulerDegrees takes it.
struct Element {
  const char* shape;
  glm::vec3 position, rotation, scale, color;
  bool emissive;
  int32_t segments;
};

// Shapes, turns, sizes, colours, a lamp, a coarse sphere and one far enough for another chunk.
const Element kElements[] = {
    {"box", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.8f, 0.2f, 0.1f}, false, 16},
    {"box", {4, 1, 2}, {0, 35, 0}, {2, 3, 0.5f}, {0.1f, 0.6f, 0.2f}, false, 16},
    {"cylinder", {-3, 0.5f, 6}, {10, 0, 80}, {0.4f, 5, 0.4f}, {0.5f, 0.4f, 0.3f}, false, 12},
    {"cone", {2, 6, -4}, {-20, 45, 5}, {1.5f, 2, 1.5f}, {0.1f, 0.5f, 0.1f}, false, 16},
    {"sphere", {1, 4, 3}, {0, 0, 0}, {0.6f, 0.6f, 0.6f}, {1, 0.9f, 0.5f}, true, 8},
    {"plane", {0, 0.01f, 0}, {0, 90, 0}, {10, 1, 4}, {0.3f, 0.3f, 0.3f}, false, 16},
    {"box", {450, 0, -30}, {0, -60, 0}, {6, 12, 6}, {0.7f, 0.7f, 0.75f}, false, 16},
    {"cylinder", {452, 8, -30}, {0, 0, 0}, {0.3f, 0.3f, 0.3f}, {1, 1, 0.6f}, true, 16},
};

// With column vectors the rightmost factor acts first: the turn about Z, then X, then Y. For
// example {0, 90, 0} takes +X to -Z. The order has to agree with the one StaticMeshes uses for its
// rotations, or the tilted cylinder and cone of the two scenes would come apart.
glm::quat eulerDegrees(glm::vec3 d) {
  const glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// The store is declared before the world that refers to it, so it is also destroyed after it. The
// raw pointers own nothing: the world keeps the module and the group, and the module keeps the
// backend.
struct Scene {
  MemoryStore store;
  World world{store};
  KeepingBackend* backend = nullptr;
  RenderModule* module = nullptr;
  Object* group = nullptr;

  Scene() {
    registerRenderTypes(world.registry());
    auto b = std::make_unique<KeepingBackend>();
    // The pointer is taken before the backend is moved into the module; after the move `b` is
    // empty.
    backend = b.get();
    module = &world.addModule(std::make_unique<RenderModule>(std::move(b), nullptr));
    Object& cam = world.createObject("Camera");
    cam.transform().setLocalPosition({0, 5, -30});
    cam.addComponent<Camera>();
    group = &world.createObject("Group");
    // The parent is moved, turned and stretched unevenly. Under a turned child the uneven scale
    // shears, so an element's matrix has to be multiplied with the parent's in full; position,
    // rotation and scale combined one by one would give other vertices.
    group->transform().setLocalPosition({3, 0.5f, -2});
    group->transform().setLocalRotation(eulerDegrees({0, 30, 0}));
    group->transform().setLocalScale({1, 1.5f, 1});
  }

  // The static batches now uploaded, in the order they were built.
  std::vector<const MeshData*> batches() const {
    // A mesh with vertex colours counts as a batch; other uploads are skipped. The pointers lead
    // into the backend's map and hold only until that mesh is destroyed, so fetch them again after
    // a frame that may rebuild batches.
    std::vector<const MeshData*> out;
    for (const auto& [id, mesh] : backend->meshes)
      if (!mesh.colors.empty()) out.push_back(&mesh);
    return out;
  }

  size_t batchTriangles() const {
    size_t n = 0;
    for (const MeshData* m : batches()) n += m->indices.size() / 3;
    return n;
  }
};

// The sizes are asserted first because the loop indexes both meshes by the first one's vertex
// count. A failed ASSERT leaves this helper but not the test that called it. Positions and normals
// may differ by rounding; indices and colours must be equal.
void expectSameMesh(const MeshData& a, const MeshData& b) {
  ASSERT_EQ(a.positions.size(), b.positions.size());
  ASSERT_EQ(a.normals.size(), b.normals.size());
  ASSERT_EQ(a.colors.size(), b.colors.size());
  EXPECT_EQ(a.indices, b.indices);
  for (size_t i = 0; i < a.positions.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(a.positions[i][k], b.positions[i][k], 1e-4f) << "vertex " << i;
      ASSERT_NEAR(a.normals[i][k], b.normals[i][k], 1e-4f) << "vertex " << i;
    }
    ASSERT_EQ(a.colors[i], b.colors[i]) << "vertex " << i;
  }
}

TEST(StaticMeshes, BatchesExactlyAsTheSameMeshesOnStaticRenderers) {
  Scene renderers;
  for (const Element& e : kElements) {
    Object& o = renderers.world.createObject("Part", renderers.group);
    o.transform().setLocalPosition(e.position);
    o.transform().setLocalRotation(eulerDegrees(e.rotation));
    o.transform().setLocalScale(e.scale);
    auto* r = o.addComponent<MeshRenderer>();
    r->mesh = e.shape;
    r->color = e.color;
    r->emissive = e.emissive;
    r->segments = e.segments;
    r->isStatic = true;
  }
  Scene compact;
  auto* g = compact.group->addComponent<StaticMeshes>();
  for (const Element& e : kElements)
    g->add(e.shape, e.position, e.rotation, e.scale, e.color, e.emissive, e.segments);
  ASSERT_EQ(g->count(), std::size(kElements));

  // Both scenes go through the same two steps, the scene load and then one frame, before their
  // batches and last frames are read.
  for (Scene* s : {&renderers, &compact}) {
    s->module->sceneLoaded(s->world);
    s->world.frame(sbtest::kFrame);
  }
  const auto want = renderers.batches();
  const auto got = compact.batches();
  // Lit and emissive, in the chunks near the origin and the far one.
  ASSERT_GE(want.size(), 4u);
  // This must stop the test on a mismatch, since the loop below reads both lists by the same
  // index.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("batch " + std::to_string(i));
    expectSameMesh(*got[i], *want[i]);
  }
  EXPECT_EQ(compact.module->stats().staticBatches, renderers.module->stats().staticBatches);
  EXPECT_EQ(compact.module->stats().dynamicDraws, 0u);
  // The same batches in view (the far chunk is behind the camera's side) and the same halos.
  EXPECT_EQ(compact.backend->last.items.size(), renderers.backend->last.items.size());
  ASSERT_EQ(compact.backend->last.glows.size(), renderers.backend->last.glows.size());
  for (size_t i = 0; i < compact.backend->last.glows.size(); ++i) {
    const Glow& a = compact.backend->last.glows[i];
    const Glow& b = renderers.backend->last.glows[i];
    EXPECT_NEAR(glm::length(a.center - b.center), 0.0f, 1e-4f);
    EXPECT_NEAR(a.radius, b.radius, 1e-4f);
  }
}

TEST(StaticMeshes, LocalBoundsAreTheUnionOfItsElements) {
  struct Case {
    std::vector<Element> elements;
    bool any;
    glm::vec3 min, max;
  };
  // The expected boxes follow from unit shapes centred on their position. A box at x = 10 scaled
  // {2, 4, 6} reaches 1, 2 and 3 each way, so from {9, -2, -3} to {11, 2, 3}. Adding a unit sphere
  // at the origin, of radius 0.5, moves only the lowest x, to -0.5.
  const Case cases[] = {
      {{}, false, {}, {}},
      {{{"teapot", {1, 2, 3}, {}, {1, 1, 1}, {}, false, 16}}, false, {}, {}},
      {{{"box", {10, 0, 0}, {}, {2, 4, 6}, {}, false, 16}}, true, {9, -2, -3}, {11, 2, 3}},
      {{{"box", {10, 0, 0}, {}, {2, 4, 6}, {}, false, 16},
        {"sphere", {0, 0, 0}, {}, {1, 1, 1}, {}, false, 16}},
       true,
       {-0.5f, -2, -3},
       {11, 2, 3}},
      // A quarter turn about Y swaps the box's X and Z extents.
      {{{"box", {0, 1, 0}, {0, 90, 0}, {2, 1, 8}, {}, false, 16}},
       true,
       {-4, 0.5f, -1},
       {4, 1.5f, 1}},
      // Unknown shapes are left out of the union.
      {{{"teapot", {50, 50, 50}, {}, {1, 1, 1}, {}, false, 16},
        {"box", {0, 0, 0}, {}, {1, 1, 1}, {}, false, 16}},
       true,
       {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f}},
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    StaticMeshes g;
    for (const Element& e : cases[c].elements)
      g.add(e.shape, e.position, e.rotation, e.scale, e.color);
    glm::vec3 lo(0.0f), hi(0.0f);
    ASSERT_EQ(g.localBounds(lo, hi), cases[c].any);
    // Without a known shape there are no bounds to compare; only the false result is checked.
    if (!cases[c].any) continue;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], cases[c].min[k], 1e-4f);
      EXPECT_NEAR(hi[k], cases[c].max[k], 1e-4f);
    }
  }
}

TEST(StaticMeshes, MissingEntriesTakeTheRenderersDefaults) {
  StaticMeshes g;
  // The positions alone set the count: two positions and one mesh name make two elements, the
  // second with the default shape.
  g.positions = {{1, 2, 3}, {4, 5, 6}};
  g.meshes = {"cone"};
  ASSERT_EQ(g.count(), 2u);
  EXPECT_EQ(g.shapeOf(0), "cone");
  EXPECT_EQ(g.shapeOf(1), "box");
  EXPECT_EQ(g.colorOf(1), glm::vec3(0.8f));
  EXPECT_FALSE(g.emissiveOf(1));
  EXPECT_EQ(g.segmentsOf(1), 16);
  // These defaults are read from a fresh MeshRenderer, so they follow a change there, while the
  // shape, colour and segments above are written out and would need editing.
  EXPECT_FLOAT_EQ(g.roughnessOf(1), MeshRenderer().roughness);
  EXPECT_EQ(g.metallicOf(1), MeshRenderer().metallic);
  EXPECT_EQ(g.surfaceOf(1), MeshRenderer().surface);
  // glm matrices are stored by columns: m[3] is the translation, and m[0] equal to the X axis
  // means no turn or scaling of X.
  const glm::mat4 m = g.localMatrix(1);
  EXPECT_EQ(glm::vec3(m[3]), glm::vec3(4, 5, 6));
  EXPECT_EQ(glm::vec3(m[0]), glm::vec3(1, 0, 0));
}

// Each element's surface is its palette entry; an element without one, or whose index or entry
// is missing, has the renderer's defaults.
TEST(StaticMeshes, SurfacesComeFromThePaletteOrTheDefaults) {
  StaticMeshes g;
  g.positions.resize(5);
  g.material = {1, 0, -1, 7};  // element 4 has no entry at all
  g.materialRoughness = {0.3f, 0.9f};
  g.materialMetallic = {true};
  g.materialSurface = {"glass", "windows"};
  struct Case {
    float roughness;
    bool metallic;
    const char* surface;
  };
  // Element 0 has index 1: roughness 0.9 and "windows", but the metallic list has one entry, so
  // that falls back to false. Element 1 has index 0 and finds all three. Index -1, index 7 and the
  // absent index give the defaults.
  const Case cases[] = {{0.9f, false, "windows"},
                        {0.3f, true, "glass"},
                        {0.8f, false, ""},
                        {0.8f, false, ""},
                        {0.8f, false, ""}};
  ASSERT_EQ(g.count(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g.roughnessOf(i), cases[i].roughness) << i;
    EXPECT_EQ(g.metallicOf(i), cases[i].metallic) << i;
    EXPECT_EQ(g.surfaceOf(i), cases[i].surface) << i;
  }
}

// Two boxes of a StaticMeshes and a static box of its own, batched: 3 boxes of 12 triangles.
StaticMeshes& batchTwoBoxesBesideOne(Scene& s) {
  auto* g = s.group->addComponent<StaticMeshes>();
  g->add("box", {0, 0, 0}, {}, {1, 1, 1}, {1, 0, 0});
  g->add("box", {2, 0, 0}, {}, {1, 1, 1}, {0, 1, 0});
  // It is no child of the group, so what happens to the group leaves its 12 triangles in the
  // batches. Its mesh is not set and stays the default box.
  Object& other = s.world.createObject("Other");
  auto* r = other.addComponent<MeshRenderer>();
  r->isStatic = true;
  s.module->sceneLoaded(s.world);
  s.world.frame(sbtest::kFrame);
  EXPECT_EQ(s.batchTriangles(), 3u * 12u);
  // Only the StaticMeshes counts as a group here; the plain static renderer does not.
  EXPECT_EQ(s.module->staticGroupCount(), 1u);
  return *g;
}

TEST(StaticMeshes, HiddenItLeavesTheBatchesAndShownAgainItReturns) {
  Scene s;
  batchTwoBoxesBesideOne(s);
  s.group->setActive(false);
  // The change shows in the batches after the next frame, so each step runs one before checking.
  s.world.frame(sbtest::kFrame);
  EXPECT_EQ(s.batchTriangles(), 12u);
  EXPECT_EQ(s.module->staticGroupCount(), 0u);

  s.group->setActive(true);
  s.world.frame(sbtest::kFrame);
  EXPECT_EQ(s.batchTriangles(), 3u * 12u);
  EXPECT_EQ(s.module->stats().dynamicDraws, 0u);
}

TEST(StaticMeshes, MovedItIsMergedAgainWhereItIs) {
  Scene s;
  batchTwoBoxesBesideOne(s);
  // Moved 100 m up: its boxes are merged again up there.
  s.group->transform().setLocalPosition({3, 100.5f, -2});
  s.world.frame(sbtest::kFrame);
  EXPECT_EQ(s.batchTriangles(), 3u * 12u);
  float top = -1e9f;
  for (const MeshData* m : s.batches())
    for (const glm::vec3& p : m->positions) top = std::max(top, p.y);
  // The group's height scale of 1.5 puts the box tops at 100.5 + 0.75 = 101.25. Before the move
  // they were at 1.25, so vertices left in the old place would fail this.
  EXPECT_GT(top, 100.0f);
  EXPECT_EQ(s.module->stats().dynamicDraws, 0u);
}

TEST(StaticMeshes, DisabledOrDestroyedItLeavesTheBatches) {
  Scene s;
  StaticMeshes& g = batchTwoBoxesBesideOne(s);
  g.setEnabled(false);
  s.world.frame(sbtest::kFrame);
  EXPECT_EQ(s.batchTriangles(), 12u);
  // The component is already disabled here, so destroying its object must not take triangles out a
  // second time: the other box's 12 remain. `g` dangles once the object is gone.
  s.world.destroy(*s.group);
  s.world.frame(sbtest::kFrame);
  EXPECT_EQ(s.module->staticGroupCount(), 0u);
  EXPECT_EQ(s.batchTriangles(), 12u);
}

TEST(StaticMeshes, SceneFieldNamesAreRegistered) {
  MemoryStore store;
  World world{store};
  registerRenderTypes(world.registry());
  const TypeInfo* t = world.registry().find("StaticMeshes");
  ASSERT_NE(t, nullptr);
  // The fields are looked up by text, so renaming or dropping one in the registration fails here
  // with its name.
  for (const char* f :
       {"meshes", "positions", "rotations", "scales", "colors", "emissive", "segments", "material",
        "materialRoughness", "materialMetallic", "materialSurface"}) {
    const FieldInfo* info = t->field(f);
    ASSERT_NE(info, nullptr) << f;
    EXPECT_TRUE(info->array) << f;
  }
}

}  // namespace
}  // namespace sb
