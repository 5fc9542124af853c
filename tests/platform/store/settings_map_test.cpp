// Which writes count as changes. SqliteStore saves exactly the keys reported here, so a write that
// is wrongly taken for "no change" would be lost at the next start of the game.

#include "platform/store/settings_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sb {
namespace {

// Keeps the keys in the order forEachChanged visits them and does not remove repeats, so comparing
// the result with an expected list also checks the order and that no key is reported twice.
std::vector<std::string> changedKeys(const SettingsMap& map) {
  std::vector<std::string> keys;
  map.forEachChanged([&](const std::string& key, const SettingValue&) {
    keys.push_back(key);
    // True asks for the next key; a false return ends the walk, as VisitorCanStopEarly checks.
    return true;
  });
  return keys;
}

// One row of the table: `before` sets up the saved state, `write` is the step under test. A row
// with {} for `before` holds an empty std::function, which throws if called, so the loop tests it
// first.
struct ChangeCase {
  const char* name;
  std::function<void(SettingsMap&)> before;  // what the map holds, already saved
  std::function<void(SettingsMap&)> write;
  std::vector<std::string> expectChanged;
};

TEST(SettingsMapTest, ReportsExactlyTheWritesThatChangeAValue) {
  const std::vector<ChangeCase> cases = {
      {"new int key", {}, [](SettingsMap& m) { m.setInt("Train", 2); }, {"Train"}},
      {"new int key written as 0", {}, [](SettingsMap& m) { m.setInt("Skip", 0); }, {"Skip"}},
      {"new string key written as empty",
       {},
       [](SettingsMap& m) { m.setString("GameOver", ""); },
       {"GameOver"}},
      {"same int again",
       [](SettingsMap& m) { m.setInt("Sound", 2); },
       [](SettingsMap& m) { m.setInt("Sound", 2); },
       {}},
      {"other int",
       [](SettingsMap& m) { m.setInt("Sound", 2); },
       [](SettingsMap& m) { m.setInt("Sound", 1); },
       {"Sound"}},
      {"same string again",
       [](SettingsMap& m) { m.setString("GameOver", "LevelFailed"); },
       [](SettingsMap& m) { m.setString("GameOver", "LevelFailed"); },
       {}},
      {"int 0 over empty string",
       [](SettingsMap& m) { m.setString("k", ""); },
       [](SettingsMap& m) { m.setInt("k", 0); },
       {"k"}},
      {"empty string over int 0",
       [](SettingsMap& m) { m.setInt("k", 0); },
       [](SettingsMap& m) { m.setString("k", ""); },
       {"k"}},
      {"loaded value rewritten unchanged",
       [](SettingsMap& m) { m.loadInt("Train", 3); },
       [](SettingsMap& m) { m.setInt("Train", 3); },
       {}},
      {"keys differ in case",
       [](SettingsMap& m) { m.setInt("level", 4); },
       [](SettingsMap& m) { m.setInt("Level", 4); },
       {"Level"}},
      {"order of first change, each key once",
       {},
       [](SettingsMap& m) {
         // b is changed three times, once with a change of type, but keeps the single place it got
         // from its first change: the result is b, a and not a, b or b, a, b.
         m.setInt("b", 1);
         m.setInt("a", 1);
         m.setInt("b", 2);
         m.setString("b", "x");
       },
       {"b", "a"}},
      {"changed back to the saved value still saves",
       [](SettingsMap& m) { m.setInt("k", 1); },
       [](SettingsMap& m) {
         // The value goes 1, 2, 1 and ends equal to the saved one, yet k stays reported: a write
         // is compared with the current value, and a later write does not withdraw an earlier
         // change.
         m.setInt("k", 2);
         m.setInt("k", 1);
       },
       {"k"}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsMap map;
    if (c.before) c.before(map);
    // Must stand between the two steps: without it the keys set by `before` would still count as
    // changes and the "same again" rows would fail.
    map.markSaved();
    c.write(map);
    EXPECT_EQ(changedKeys(map), c.expectChanged);
    // The quick yes-or-no answer has to agree with the walk for each row.
    EXPECT_EQ(map.hasChanges(), !c.expectChanged.empty());
  }
}

TEST(SettingsMapTest, MarkSavedForgetsChangesButKeepsValues) {
  SettingsMap map;
  map.setInt("TotalEarning", 300);
  map.setString("GameOver", "LevelComplete");
  map.markSaved();
  EXPECT_FALSE(map.hasChanges());
  EXPECT_TRUE(changedKeys(map).empty());
  EXPECT_EQ(map.getInt("TotalEarning"), 300);
  EXPECT_EQ(map.getString("GameOver"), "LevelComplete");
  map.setInt("TotalEarning", 400);
  EXPECT_EQ(changedKeys(map), std::vector<std::string>{"TotalEarning"});
}

TEST(SettingsMapTest, VisitorCanStopEarly) {
  SettingsMap map;
  map.setInt("a", 1);
  map.setInt("b", 1);
  int visits = 0;
  // The first call makes visits 1, and 1 < 1 is false, so the walk ends there although two keys
  // have changed.
  map.forEachChanged([&](const std::string&, const SettingValue&) { return ++visits < 1; });
  EXPECT_EQ(visits, 1);
}

TEST(SettingsMapTest, StringReferenceSurvivesWritesOfOtherKeys) {
  SettingsMap map;
  map.setString("GameOver", "LevelComplete");
  const std::string& outcome = map.getString("GameOver");
  for (int i = 0; i < 1000; ++i) map.setInt("key" + std::to_string(i), i);  // forces rehashes
  EXPECT_EQ(outcome, "LevelComplete");
  // Comparing addresses shows that the string was not moved; equal text alone could also come from
  // a copy.
  EXPECT_EQ(&outcome, &map.getString("GameOver"));
}

}  // namespace
}  // namespace sb
