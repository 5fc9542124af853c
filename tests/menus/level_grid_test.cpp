// The level grids' unlock walk: how many level buttons an unlock counter opens, which child is
// the lock, and a grid authored with fewer than ten levels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/level_grid.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "platform/ui/button.h"
#include "platform/ui/register_types.h"
#include "platform/ui/ui_module.h"

namespace {

// `count` level objects, each with a disabled Button and two children: "A" (child 0), "B" (1).
struct Grid {
  // Builds the scene as JSON text and loads it, so each level starts locked: its button disabled,
  // both children active.
  explicit Grid(size_t count) : world(store, sb::sceneFiles()) {
    world.log().setEcho(false);
    sb::registerUiTypes(world.registry());
    std::string objects;
    for (size_t i = 0; i < count; ++i) {
      if (i) objects += ",";
      objects += R"({"name": "L)" + std::to_string(i + 1) +
                 R"(", "components": [{"type": "Button", "enabled": false}],
                   "children": [{"name": "A"}, {"name": "B"}]})";
    }
    std::string errors;
    // EXPECT, not ASSERT: ASSERT's bare return does not compile in a constructor.
    EXPECT_TRUE(world.loadSceneText(R"({"objects": [)" + objects + "]}", "Selection", &errors))
        << errors;
    // "A" and "B" have a parent, so this filter keeps them out of the level list.
    for (const auto& o : world.objects())
      if (!o->parent()) levels.emplace_back(o.get());
  }
  // Counts the enabled buttons, checking on each level that the lock is hidden exactly when the
  // button is on and that the other child stays active. lockChild must be 0 or 1, or 1 - lockChild
  // wraps round.
  size_t open(size_t lockChild) const {
    size_t n = 0;
    for (const auto& l : levels) {
      const bool buttonOn = l->getComponent<sb::Button>()->enabled();
      const bool lockOff = !l->child(lockChild)->activeSelf();
      EXPECT_EQ(buttonOn, lockOff) << l->name();
      EXPECT_TRUE(l->child(1 - lockChild)->activeSelf()) << l->name() << ": wrong child hidden";
      if (buttonOn) ++n;
    }
    return n;
  }

  // Declared before world, which is constructed with it, so the store also outlives the world.
  sb::MemoryStore store;
  sb::World world;
  std::vector<sb::Ref<sb::Object>> levels;
};

struct Case {
  int32_t counter;
  size_t opened;
};

class UnlockWalk : public ::testing::TestWithParam<Case> {};

TEST_P(UnlockWalk, OpensTheFirstLevelsOnly) {
  // A fresh grid for each lock position, as opening levels changes the grid.
  for (size_t lockChild : {size_t(0), size_t(1)}) {
    Grid g(10);
    g.store.setInt("Unlocked", GetParam().counter);
    game::openLevels(g.store, "Unlocked", g.levels, lockChild);
    EXPECT_EQ(g.open(lockChild), GetParam().opened) << "counter " << GetParam().counter;
    // The opened ones are the first ones.
    for (size_t i = 0; i < g.levels.size(); ++i)
      EXPECT_EQ(g.levels[i]->getComponent<sb::Button>()->enabled(), i < GetParam().opened);
  }
}

// Counters below 1 open nothing and those above 10 stop at the ten levels there are.
INSTANTIATE_TEST_SUITE_P(Counters, UnlockWalk,
                         ::testing::Values(Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{3, 3},
                                           Case{10, 10}, Case{11, 10}, Case{40, 10}),
                         [](const auto& info) {
                           const int32_t n = info.param.counter;
                           // Test names cannot hold a minus sign, so it is spelled out: -1 gives
                           // CounterMinus1Opens0.
                           return (n < 0 ? "CounterMinus" : "Counter") +
                                  std::to_string(n < 0 ? -n : n) + "Opens" +
                                  std::to_string(info.param.opened);
                         });

// A counter of 9 runs past the four levels, so the walk has to end with the list.
TEST(UnlockWalk, ShortGridOpensWhatItHas) {
  Grid g(4);
  g.store.setInt("Unlocked", 9);
  game::openLevels(g.store, "Unlocked", g.levels, 0);
  EXPECT_EQ(g.open(0), 4u);
}

}  // namespace
