// RepeatedFault: a fault that recurs at every frame is said once, again only when it changes (at
// most once a minute) and once when it ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"

namespace sb {
namespace {

// One report a frame (1/60 s) for `seconds`, of `text(frame)`, or a clear where it is "".
template <class Text>
std::vector<std::string> said(double seconds, Text text) {
  RepeatedFault fault;
  std::vector<std::string> lines;
  const int frames = static_cast<int>(seconds * 60);
  for (int frame = 0; frame < frames; ++frame) {
    const std::string now = text(frame);
    if (now.empty()) {
      if (fault.clear()) lines.push_back("cleared");
    } else if (fault.report(now, frame / 60.0)) {
      lines.push_back(now);
    }
  }
  return lines;
}

TEST(RepeatedFault, SaysAFaultOnceThenOnlyItsChangesAndItsEnd) {
  struct Case {
    const char* name;
    double seconds;
    std::string (*text)(int frame);
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"the same fault for ten minutes", 600, [](int) { return std::string("down"); }, {"down"}},
      {"a fault that ends after a second and stays away",
       120,
       [](int f) { return std::string(f < 60 ? "down" : ""); },
       {"down", "cleared"}},
      {"a changed fault, said after the minute",
       90,
       [](int f) { return std::string(f < 60 ? "down" : "refused"); },
       {"down", "refused"}},
      {"a fault that flaps at every frame for two minutes",
       119.9,
       [](int f) { return std::string(f % 2 ? "" : "down"); },
       {"down", "cleared", "down", "cleared"}},
      {"a fault whose text changes at every frame",
       125,
       [](int f) { return "down " + std::to_string(f); },
       {"down 0", "down 3600", "down 7200"}},
      {"no fault, cleared at every frame", 10, [](int) { return std::string(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(said(c.seconds, c.text), c.expected);
  }
}

}  // namespace
}  // namespace sb
