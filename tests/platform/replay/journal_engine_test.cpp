// The engine's journals on a world of its own, without the game: a run of a tiny scene, driven by
// keys, plays back to its recorded outcome; a run whose input was changed names the first second
// that differs (and the lead by the name its hooks give); a journal cut short, damaged or made up
// is refused with the byte where it goes wrong.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/scene_source.h"
#include "platform/core/world.h"
#include "platform/replay/journal.h"
#include "platform/replay/journal_player.h"
#include "platform/replay/journal_recorder.h"
#include "platform/store/memory_store.h"
#include "platform/ui/ui_module.h"
#include "test_support.h"

namespace {

// Moves its object along x at `speed` metres a second (the keys change the speed), and leaves for
// the menu after ten seconds of game time: the run's end is the world's own, as a level's is.
class Mover : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Mover";
  static void describe(sb::TypeBuilder<Mover>&) {}
  void update() override {
    glm::vec3 p = transform().position();
    p.x += speed * world().deltaTime();
    transform().setPosition(p);
    seconds_ += world().deltaTime();
    if (seconds_ >= 10.0f && !left_) world().loadScene("Menu");
    left_ = left_ || seconds_ >= 10.0f;
  }
  float speed = 0.0f;

 private:
  float seconds_ = 0.0f;
  bool left_ = false;
};

// Two scenes: "Menu" (nothing) and "Run" (one object with a Mover).
class TinyScenes : public sb::SceneSource {
  class Tiny : public Scene {
   public:
    explicit Tiny(bool run) : run_(run) {}
    std::vector<sb::Object*> build(sb::World& world) override {
      sb::Object& root = world.createObject(run_ ? "Runner" : "Menu");
      if (run_) root.addComponent<Mover>();
      return {&root};
    }

   private:
    bool run_;
  };

 public:
  std::unique_ptr<Scene> read(sb::World&, const std::string& name, const std::string*,
                              std::vector<std::string>& faults) override {
    if (name != "Menu" && name != "Run") {
      faults.push_back(name + ": no such scene");
      return nullptr;
    }
    return std::make_unique<Tiny>(name == "Run");
  }
};

sb::JournalHooks hooks() {
  sb::JournalHooks h;
  h.scene = "Run";
  h.header = [](sb::World&, sb::JournalHeader& header) { header.setField("run", "run-1"); };
  h.storedInts = {"Start"};
  h.leadName = "mover";
  h.digest = [](sb::World& world, sb::StateDigest& d) {
    const Mover* m = world.findObjectOfType<Mover>(false);
    const glm::vec3 p = m ? m->transform().position() : glm::vec3(0.0f);
    d.lead(p.x, p.y, p.z, m ? m->speed : 0.0f);
    d.add(world.store().getInt("Start"));
  };
  h.outcome = [](sb::World& world) {
    const Mover* m = world.findObjectOfType<Mover>(false);
    return "at " + std::to_string(m ? static_cast<int>(m->transform().position().x) : -1) + " m";
  };
  return h;
}

// A world of the engine alone: the two scenes, the UI module (which hands the recorder the input)
// and an overlay that turns "Up" and "Dn" into the mover's speed.
struct TinyWorld {
  sb::MemoryStore store;
  sb::World world{store, std::make_unique<TinyScenes>()};
  sb::JournalHooks journalHooks = hooks();
  TinyWorld() {
    world.log().setEcho(false);
    world.registry().add<Mover>();
    world.setBuildList({"Menu", "Run"});
    auto& ui = world.addModule(std::make_unique<sb::UIModule>(world));
    sb::UIOverlay keys;
    keys.draw = [](sb::UIDrawList&, const sb::UIViewport&) {};
    keys.blocksKeys = [] { return true; };
    keys.onKey = [this](const sb::KeyEvent& e) {
      if (Mover* m = world.findObjectOfType<Mover>(false)) m->speed += e.key == "Up" ? 2.0f : -1.0f;
    };
    ui.addOverlay(std::move(keys));
    store.setInt("Start", 7);
    world.loadSceneNow("Menu");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(sbtest::kFrame);
  }
};

// Ten seconds of a run: the speed up at 1 s and 3 s, down at 6 s, then back to the menu.
std::vector<uint8_t> recordRun() {
  TinyWorld t;
  sb::JournalRecorder recorder(t.journalHooks, "");
  t.world.setFrameTap(&recorder);
  t.world.loadScene("Run");
  t.frames(1);
  for (int frame = 1; frame < 700 && t.world.activeSceneName() == "Run"; ++frame) {
    if (frame == 60 || frame == 180) t.world.input().push(sb::KeyEvent{"Up", true});
    if (frame == 360) t.world.input().push(sb::KeyEvent{"Dn", true});
    t.frames(1);
  }
  EXPECT_EQ(t.world.activeSceneName(), "Menu");
  t.world.setFrameTap(nullptr);
  return recorder.lastJournal();
}

struct Played {
  sb::JournalPlayer::Result result;
  std::string message;
  int32_t startAfter = 0;  // the stored key the journal put back, read after the replay
};

Played replay(const std::vector<uint8_t>& bytes) {
  TinyWorld t;
  t.store.setInt("Start", 1);  // the replay's own store says otherwise: the journal's holds
  std::string error;
  auto journal = sb::readJournal(bytes, sb::journalBuildId(), error);
  if (!journal) return {sb::JournalPlayer::Result::Differs, error};
  Played p;
  {
    sb::JournalPlayer player(t.world, nullptr, t.journalHooks, std::move(*journal));
    if (!player.begin(error)) return {sb::JournalPlayer::Result::Differs, error};
    player.playToEnd();
    p = {player.result(), player.message()};
  }
  p.startAfter = t.store.getInt("Start");
  return p;
}

// The check sum of a journal changed on purpose, made right again.
void reseal(std::vector<uint8_t>& b) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i + 8 < b.size(); ++i) h = (h ^ b[i]) * 1099511628211ull;
  for (int i = 0; i < 8; ++i) b[b.size() - 8 + i] = static_cast<uint8_t>(h >> (8 * i));
}

class EngineJournals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new std::vector<uint8_t>(recordRun()); }
  static void TearDownTestSuite() { delete run_; }
  static std::vector<uint8_t>* run_;
};
std::vector<uint8_t>* EngineJournals::run_ = nullptr;

TEST_F(EngineJournals, ARunPlaysBackToItsRecordedOutcome) {
  std::string error;
  auto j = sb::readJournal(*run_, sb::journalBuildId(), error);
  ASSERT_TRUE(j) << error;
  EXPECT_EQ(j->header.field("run"), "run-1");
  EXPECT_EQ(j->header.scene, "Run");
  ASSERT_EQ(j->header.storedInts.size(), 1u);
  EXPECT_EQ(j->header.storedInts[0].second, 7);
  EXPECT_EQ(j->keys.size(), 3u);
  // 2 m/s from 1 s, 4 from 3 s, 3 from 6 s to 10 s: 4 + 12 + 12 metres.
  EXPECT_EQ(j->outcome, "at 28 m");
  const Played p = replay(*run_);
  EXPECT_EQ(p.result, sb::JournalPlayer::Result::AsRecorded) << p.message;
  EXPECT_EQ(p.message, j->outcome);
  // The stored keys the journal put back stayed on the replay's overlay.
  EXPECT_EQ(p.startAfter, 1);
}

TEST_F(EngineJournals, AChangedRunNamesTheFirstSecondThatDiffers) {
  std::string error;
  auto j = sb::readJournal(*run_, sb::journalBuildId(), error);
  ASSERT_TRUE(j) << error;
  // The second "Up" (at 3 s) becomes a "Dn": the mover slows from then on, and the digest of the
  // second it was pressed in no longer matches.
  std::vector<uint8_t> b = *run_;
  int ups = 0;
  for (const auto& r : j->records) {
    if (r.kind != sb::JournalRecord::Kind::Key || j->keys[r.index].key != "Up" || ++ups < 2)
      continue;
    b[r.offset + 3] = 'D';  // past the tag, the down flag and the name's length
    b[r.offset + 4] = 'n';
    break;
  }
  ASSERT_EQ(ups, 2);
  reseal(b);
  const Played p = replay(b);
  EXPECT_EQ(p.result, sb::JournalPlayer::Result::Differs);
  EXPECT_EQ(p.message.rfind("second 3: the state differs (mover at (", 0), 0u) << p.message;
}

TEST_F(EngineJournals, ADamagedJournalIsRefusedWithTheByte) {
  const std::vector<uint8_t>& good = *run_;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"cut in the header", [](auto& b) { b.resize(9); }, "byte 9: the journal ends"},
      {"cut in the middle", [](auto& b) { b.resize(b.size() / 2); }, "(cut short)"},
      {"cut before its end record", [](auto& b) { b.resize(b.size() - 30); }, "(cut short)"},
      {"a flipped bit", [](auto& b) { b[b.size() / 2] ^= 4; }, "byte "},
      {"another program's file", [](auto& b) { b[0] = 'X'; }, "byte 0: not a switchback journal"},
      {"bytes after its end", [](auto& b) { b.push_back(0); }, "bytes after the journal's end"},
      {"another format", [](auto& b) { b[4] = 9; },
       "a journal of format 9; this build reads format 1"},
      {"another build", [](auto& b) { b[7] ^= 0x20; }, "; this is " + sb::journalBuildId()},
      {"a key no keyboard has, sealed again",
       [&](auto& b) {
         std::string e;
         auto j = sb::readJournal(good, sb::journalBuildId(), e);
         for (const auto& r : j->records)
           if (r.kind == sb::JournalRecord::Kind::Key) {
             b[r.offset + 3] = 0x1b;
             break;
           }
         reseal(b);
       },
       "a key name no keyboard has"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.damage(b);
    std::string error;
    EXPECT_FALSE(sb::readJournal(b, sb::journalBuildId(), error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  // A scene outside the build list is not loaded, whatever the journal says.
  std::string error;
  auto j = sb::readJournal(good, sb::journalBuildId(), error);
  ASSERT_TRUE(j) << error;
  j->header.scene = "../Run";
  TinyWorld t;
  sb::JournalPlayer player(t.world, nullptr, t.journalHooks, std::move(*j));
  EXPECT_FALSE(player.begin(error));
  EXPECT_EQ(error, "the journal's scene \"../Run\" is not one of the game's scenes");
}

}  // namespace
