// With no font anywhere, text is still measured (approximately) and the log says so once.
// A binary of its own: fontconfig reads its configuration once per process, and this one must
// start with an empty one.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/ui/text_measurer.h"

namespace {

// Runs before main: an empty fontconfig configuration and no SB_FONT.
const bool kNoFonts = [] {
  std::string path = (std::filesystem::temp_directory_path() / "sb_ui_no_fonts.conf").string();
  std::ofstream(path) << "<?xml version=\"1.0\"?><fontconfig></fontconfig>\n";
  setenv("FONTCONFIG_FILE", path.c_str(), 1);
  unsetenv("SB_FONT");
  return true;
}();

TEST(FontFallback, MeasuresApproximatelyAndLogsOneLine) {
  ASSERT_TRUE(kNoFonts);
  sb::Log log;
  log.setEcho(false);
  sb::TextMeasurer m("", &log);
  EXPECT_TRUE(m.approximate());
  EXPECT_EQ(m.fontPath(false), "");
  float last = -1;
  for (const char* s : {"", "$", "$10", "$1000"}) {
    glm::vec2 size = m.measure(s, 32, false);
    EXPECT_GT(size.x, last) << s;
    EXPECT_GT(size.y, 0) << s;
    last = size.x;
  }
  // Multi-byte characters count once each.
  EXPECT_FLOAT_EQ(m.measure("\xC3\xA9t\xC3\xA9", 32, false).x, m.measure("ete", 32, false).x);
  m.measure("more", 20, true);
  ASSERT_EQ(log.recent().size(), 1u);
  EXPECT_NE(log.recent()[0].find("SB_FONT"), std::string::npos);
}

}  // namespace
