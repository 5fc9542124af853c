/*
 * Runs defaultSaveDirectory() over a table of XDG_DATA_HOME and HOME values, handed in as
 * arguments, and checks the resulting path or the StoreError.
 */
#include "platform/store/save_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/store_error.h"

namespace sb {
namespace {

struct DirCase {
  const char* name;
  // Null stands for an unset variable and "" for one set to nothing; both fall back to HOME.
  const char* xdgDataHome;
  const char* home;
  std::string expect;  // "" = refused
};

TEST(SaveDirectoryTest, FollowsTheXdgRules) {
  const std::vector<DirCase> cases = {
      {"XDG_DATA_HOME wins", "/data", "/home/p", "/data/switchback"},
      {"unset XDG_DATA_HOME", nullptr, "/home/p", "/home/p/.local/share/switchback"},
      {"empty XDG_DATA_HOME", "", "/home/p", "/home/p/.local/share/switchback"},
      {"relative XDG_DATA_HOME is ignored", "data", "/home/p", "/home/p/.local/share/switchback"},
      {"nothing usable", nullptr, nullptr, ""},
      {"relative HOME", "", "home", ""},
  };
  for (const DirCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A relative HOME lands here too: it is refused, not resolved against the working directory.
    if (c.expect.empty()) {
      EXPECT_THROW(defaultSaveDirectory(c.xdgDataHome, c.home), StoreError);
    } else {
      EXPECT_EQ(defaultSaveDirectory(c.xdgDataHome, c.home).string(), c.expect);
    }
  }
}

}  // namespace
}  // namespace sb
