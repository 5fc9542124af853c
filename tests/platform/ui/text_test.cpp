// Text is measured with the UI font, headless, and a bad setting loses nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/ui/text_measurer.h"
#include "ui_fixture.h"

using uitest::UiWorld;

namespace {

TEST(Text, WidthGrowsWithTheString) {
  sb::TextMeasurer m;
  // Starting below zero lets the empty string, whose width is 0, pass the strict comparison in the
  // first round.
  float last = -1;
  for (const char* s : {"", "$", "$1", "$10", "$100", "$1000 and more"}) {
    glm::vec2 size = m.measure(s, 32, false);
    EXPECT_GT(size.x, last) << s;
    // The height must be positive even for the empty string, so an empty label still has a line
    // height.
    EXPECT_GT(size.y, 0) << s;
    last = size.x;
  }
  EXPECT_EQ(m.measure("", 32, false).x, 0);
  // Twice the size, about twice the width.
  float w32 = m.measure("Level 10", 32, false).x, w64 = m.measure("Level 10", 64, false).x;
  // The tolerance is absolute, so ratios from 1.85 to 2.15 pass; glyph widths need not scale
  // exactly with the size.
  EXPECT_NEAR(w64 / w32, 2.0f, 0.15f);
  // Equal widths pass too: bold text only must not come out narrower than regular.
  EXPECT_GE(m.measure("Level 10", 32, true).x, w32);
}

TEST(Text, TheSystemFontIsFoundThroughFontconfig) {
  sb::TextMeasurer m;
  EXPECT_FALSE(m.approximate());
  EXPECT_NE(m.fontPath(false).find(".ttf"), std::string::npos) << m.fontPath(false);
  EXPECT_FALSE(m.fontPath(true).empty());
}

TEST(Text, AMissingFontSettingIsReportedAndTheSystemFontUsed) {
  // Declared before the measurer that is given its address, so it is destroyed after it.
  sb::Log log;
  log.setEcho(false);
  sb::TextMeasurer m("/nonexistent/font.ttf", &log);
  auto lines = log.recent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("/nonexistent/font.ttf"), std::string::npos);
  EXPECT_FALSE(m.approximate());
  EXPECT_GT(m.measure("abc", 20, false).x, 0);
}

// A damaged font file given as the setting: the game's own face takes its place, with one line.
TEST(Text, ADamagedFontFileIsReportedAndTheGamesFontUsed) {
  // A measurer without a setting gives both the intact bytes to damage and the path the fallback
  // must arrive at.
  const std::string good = sb::TextMeasurer().fontPath(false);
  std::ifstream in(good, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  // Above 4096 bytes, the 1024-byte cut really truncates the font and the half cut keeps at least
  // 2048 bytes, so the two cases differ.
  ASSERT_GT(bytes.size(), 4096u);
  struct Case {
    const char* name;
    std::string contents;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"garbage", std::string(50000, '\x5a')},
      {"cut after its first kilobyte", bytes.substr(0, 1024)},
      {"cut in half", bytes.substr(0, bytes.size() / 2)},
  };
  const auto path = std::filesystem::temp_directory_path() / "sb_damaged_font.ttf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the contents are on disk before
    // the measurer opens the path. Truncating keeps bytes of a longer earlier case out of a
    // shorter one.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.contents;
    sb::Log log;
    log.setEcho(false);
    sb::TextMeasurer m(path.string(), &log);
    const auto lines = log.recent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot be used"), std::string::npos) << lines[0];
    EXPECT_EQ(m.fontPath(false), good);
    EXPECT_GT(m.measure("abc", 20, false).x, 0);
    EXPECT_NE(m.font(20, false), nullptr);
    // Counted again after measuring and fetching a font, since a report made only on first use
    // would be missed by the check above.
    EXPECT_EQ(log.recent().size(), 1u) << "nothing more to say";
  }
  std::filesystem::remove(path);
}

TEST(Text, ALabelMeasuresItsOwnTextAndFollowsChanges) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  auto* label = t.element(canvas, "Money", {}).addComponent<sb::Text>();
  label->text = "  $0";
  float before = label->measuredSize().x;
  label->text = "  $12345";
  EXPECT_GT(label->measuredSize().x, before);
  label->fontSize = 64;
  // The bound is 57.6, a little under the font size, which leaves room for the font's own line
  // metrics.
  EXPECT_GT(label->measuredSize().y, 64 * 0.9f);
}

TEST(Text, AnUnknownAlignmentIsReportedAndKeepsTheOldOne) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  auto* label = t.element(canvas, "Title", {}).addComponent<sb::Text>();
  const sb::FieldInfo* f = label->type().field("alignment");
  ASSERT_NE(f, nullptr);
  f->set(*label, std::string("right"));
  EXPECT_EQ(label->align, sb::TextAlign::Right);
  // The running total is compared, so lines logged while the world was built do not matter.
  uint64_t before = t.world.log().total();
  f->set(*label, std::string("middle"));
  EXPECT_EQ(label->align, sb::TextAlign::Right);
  ASSERT_EQ(t.world.log().total(), before + 1);
  EXPECT_NE(t.world.log().recent().back().find("\"middle\""), std::string::npos);
}

}  // namespace
