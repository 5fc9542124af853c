// What every Store promises the game, checked on both implementations. For SqliteStore each case
// is also read back after the store is closed and opened again, as at the next start of the game.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "temp_dir.h"

namespace sb {
namespace {

using namespace std::string_literals;

// What both getters must return for one key. A key holds one type at a time, so the getter of the
// other type gives its default: after setInt("Train", 3), asInt is 3 and asString is empty.
struct Expect {
  std::string key;
  int32_t asInt;
  std::string asString;
};

struct SemanticsCase {
  const char* name;
  std::function<void(Store&)> write;
  std::vector<Expect> expect;
};

// Built once and shared by the tests that run on each implementation. Cases reuse keys such as
// "k", "level" and "GameOver", so each one needs a store of its own.
const std::vector<SemanticsCase>& semanticsCases() {
  static const std::vector<SemanticsCase> cases = {
      {"never written", [](Store&) {}, {{"TotalEarning", 0, ""}, {"GameOver", 0, ""}}},
      {"int limits",
       [](Store& s) {
         s.setInt("max", std::numeric_limits<int32_t>::max());
         s.setInt("min", std::numeric_limits<int32_t>::min());
         s.setInt("minus", -1);
       },
       {{"max", std::numeric_limits<int32_t>::max(), ""},
        {"min", std::numeric_limits<int32_t>::min(), ""},
        {"minus", -1, ""}}},
      {"an int reads as empty string", [](Store& s) { s.setInt("Train", 3); }, {{"Train", 3, ""}}},
      {"a numeric string stays a string",
       [](Store& s) { s.setString("n", "123"); },
       {{"n", 0, "123"}}},
      {"strings that look like other types",
       [](Store& s) {
         // Text that SQLite would convert to a number in a column with numeric affinity; it must
         // come back character for character, spaces included.
         s.setString("real", "1.5");
         s.setString("spaced", " 7 ");
         s.setString("null", "NULL");
       },
       {{"real", 0, "1.5"}, {"spaced", 0, " 7 "}, {"null", 0, "NULL"}}},
      {"empty string", [](Store& s) { s.setString("GameOver", ""); }, {{"GameOver", 0, ""}}},
      {"UTF-8 and an embedded NUL",
       [](Store& s) {
         // The literal is split because a hex escape takes in every hex digit that follows:
         // without the break, the "e" would become part of \x9f.
         s.setString("utf8",
                     "Gr\xc3\xb6\xc3\x9f"
                     "e \xe2\x9c\x93");
         // The s suffix keeps all three characters; as a plain C string the value would end at the
         // NUL and be just "a".
         s.setString("nul", "a\0b"s);
       },
       {{"utf8", 0,
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x9c\x93"},
        {"nul", 0, "a\0b"s}}},
      {"a long string",
       [](Store& s) { s.setString("long", std::string(200000, 'x')); },
       {{"long", 0, std::string(200000, 'x')}}},
      {"keys are case-sensitive",
       [](Store& s) {
         s.setInt("level", 1);
         s.setInt("Level", 2);
       },
       {{"level", 1, ""}, {"Level", 2, ""}, {"LEVEL", 0, ""}}},
      {"empty key and a key with quotes and SQL",
       [](Store& s) {
         s.setInt("", 5);
         s.setString("k'); DROP TABLE settings; --", "v\"'");
       },
       {{"", 5, ""}, {"k'); DROP TABLE settings; --", 0, "v\"'"}}},
      {"string replaces int",
       [](Store& s) {
         // The later write must replace the type as well as the value, so the old 9 no longer
         // shows through getInt.
         s.setInt("k", 9);
         s.setString("k", "nine");
       },
       {{"k", 0, "nine"}}},
      {"int replaces string",
       [](Store& s) {
         s.setString("k", "nine");
         s.setInt("k", 9);
       },
       {{"k", 9, ""}}},
      {"last write wins",
       [](Store& s) {
         s.setInt("UnlockedCityLevel", 1);
         s.setInt("UnlockedCityLevel", 2);
         s.setInt("UnlockedCityLevel", 11);
       },
       {{"UnlockedCityLevel", 11, ""}}},
  };
  return cases;
}

// Calls both getters for each key, whichever type was written. The EXPECT macros let the loop go
// on after a mismatch, and the trace names the key.
void checkReads(const Store& store, const std::vector<Expect>& expect) {
  for (const Expect& e : expect) {
    SCOPED_TRACE("key \"" + e.key + "\"");
    EXPECT_EQ(store.getInt(e.key), e.asInt);
    EXPECT_EQ(store.getString(e.key), e.asString);
  }
}

TEST(StoreSemanticsTest, MemoryStore) {
  for (const SemanticsCase& c : semanticsCases()) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    c.write(store);
    // Writes must be readable before commit(), and commit() must not change what is read.
    checkReads(store, c.expect);
    store.commit();
    checkReads(store, c.expect);
  }
}

TEST(StoreSemanticsTest, SqliteStoreInTheSameRunAndAfterRestart) {
  for (const SemanticsCase& c : semanticsCases()) {
    SCOPED_TRACE(c.name);
    sbtest::TempDir dir;
    const auto file = dir / SqliteStore::kFileName;
    {
      SqliteStore store(file);
      c.write(store);
      checkReads(store, c.expect);
      store.commit();
      checkReads(store, c.expect);
    }
    // The block above has to end first: a SqliteStore refuses a file that another one still holds
    // open.
    SqliteStore reopened(file);
    checkReads(reopened, c.expect);
  }
}

// A rewritten key is updated in place on disk, not added a second time.
TEST(StoreSemanticsTest, SqliteStoreKeepsTheLatestValueOverManyRuns) {
  sbtest::TempDir dir;
  const auto file = dir / SqliteStore::kFileName;
  // No commit() here, so each run relies on the destructor to save. Run 1 reads 0 and stores 100;
  // run 5 reads 400 and stores 500.
  for (int run = 1; run <= 5; ++run) {
    SqliteStore store(file);
    EXPECT_EQ(store.getInt("TotalEarning"), (run - 1) * 100);
    store.setInt("TotalEarning", store.getInt("TotalEarning") + 100);
    // Odd runs write "LevelComplete", so the fifth and last run leaves that value.
    store.setString("GameOver", run % 2 ? "LevelComplete" : "LevelFailed");
  }
  SqliteStore store(file);
  EXPECT_EQ(store.getInt("TotalEarning"), 500);
  EXPECT_EQ(store.getString("GameOver"), "LevelComplete");
}

}  // namespace
}  // namespace sb
