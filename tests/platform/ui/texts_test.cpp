// The language tables: which language a system's or a player's wish picks, placeholders and
// decimals, what a key a language lacks reads as, and tables that cannot be used.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/ui/text_table.h"
#include "platform/ui/texts.h"
#include "temp_dir.h"

namespace {

// Three languages: English (the fallback), German, and Japanese with a font of its own.
class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "text");
    sbtest::writeFile(dir / "text/languages.json", R"json({"languages": [
      {"code": "en", "name": "English"}, {"code": "de", "name": "Deutsch"},
      {"code": "pt-BR", "name": "Português (BR)"},
      {"code": "ja", "name": "日本語", "font": "VL PGothic", "latin": "Nihongo"}]})json");
    sbtest::writeFile(dir / "text/en.json", R"({"decimal": ".", "texts": {
      "play": "PLAY", "hold": "HOLD {side}  {seconds} s", "only_english": "English"}})");
    sbtest::writeFile(dir / "text/de.json", R"({"decimal": ",", "texts": {
      "play": "SPIELEN", "hold": "{side} HALTEN  {seconds} s"}})");
    sbtest::writeFile(dir / "text/pt-BR.json", R"({"decimal": ",", "texts": {"play": "JOGAR"}})");
    sbtest::writeFile(dir / "text/ja.json", R"({"texts": {"play": "プレイ"}})");
    log.setEcho(false);
    texts.open(dir.path().string(), &log);
  }
  sbtest::TempDir dir;
  sb::Log log;
  sb::Texts texts;
};

TEST_F(TextsTest, TheSystemsOrThePlayersWishPicksAShippedLanguage) {
  struct Case {
    std::vector<std::string> wanted;
    const char* picked;
  };
  const Case cases[] = {
      {{}, "en"},
      {{"de_DE.UTF-8"}, "de"},        // a locale: its language
      {{"de-AT"}, "de"},              // a tag with a region the game does not have
      {{"pt_BR.UTF-8"}, "pt-BR"},     // the region counts where the game has it
      {{"pt"}, "pt-BR"},              // a language alone takes the game's only variant
      {{"C", "POSIX", "ja"}, "ja"},   // "no language" is skipped
      {{"fr-FR", "de", "en"}, "de"},  // the first the game ships
      {{"fr", "xx"}, "en"},           // none: the fallback
      {{"JA-jp"}, "ja"},              // case does not matter
  };
  for (const Case& c : cases) {
    std::string said;
    for (const auto& w : c.wanted) said += w + " ";
    EXPECT_EQ(texts.pick(c.wanted), c.picked) << said;
  }
}

TEST_F(TextsTest, TextsPlaceholdersAndDecimalsAreTheLanguages) {
  EXPECT_EQ(texts.text("play"), "PLAY");
  ASSERT_TRUE(texts.use("de"));
  EXPECT_EQ(texts.text("play"), "SPIELEN");
  EXPECT_EQ(texts.format("hold", {{"side", "RECHTS"}, {"seconds", texts.decimal(4.04, 1)}}),
            "RECHTS HALTEN  4,0 s");
  EXPECT_EQ(texts.generation(), 1u);
  EXPECT_FALSE(texts.use("fr")) << "not shipped";
  EXPECT_EQ(texts.language(), "de");
  // A placeholder no argument fills shows as written; "{{" is a brace.
  EXPECT_EQ(sb::fillPlaceholders("{a} {b} {{c}", {{"a", "1"}}), "1 {b} {c}");
}

TEST_F(TextsTest, AKeyALanguageLacksReadsInEnglishThenAsItselfSaidOnce) {
  ASSERT_TRUE(texts.use("de"));
  log.mark();
  EXPECT_EQ(texts.text("only_english"), "English");
  EXPECT_EQ(texts.text("only_english"), "English");
  EXPECT_EQ(texts.text("nowhere"), "nowhere");
  EXPECT_EQ(log.countSinceMark("texts: no text \"only_english\" in de (shown in en)"), 1u);
  EXPECT_EQ(log.countSinceMark("texts: no text \"nowhere\" in any language"), 1u);
}

TEST_F(TextsTest, ALanguageInAFontOfItsOwnIsNamedInLatinUnderAnotherFont) {
  EXPECT_EQ(texts.fontOf("ja"), "VL PGothic");
  EXPECT_EQ(texts.nameOf("ja"), "Nihongo");
  EXPECT_EQ(texts.nameOf("de"), "Deutsch");
  ASSERT_TRUE(texts.use("ja"));
  EXPECT_EQ(texts.font(), "VL PGothic");
  EXPECT_EQ(texts.nameOf("ja"), "日本語");
}

TEST(TextTable, ATableThatCannotBeUsedIsRefusedWholeWithItsReason) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"texts\": {\"play\": \"PLAY\"", "not a JSON object"},
      {"{\"decimal\": \",\"}", "texts: missing, or not an object of texts"},
      {"{\"texts\": {\"play\": 3}}", "texts.play: not a string"},
      {"{\"decimal\": 1, \"texts\": {}}", "decimal: not a string"},
  };
  for (const Case& c : cases) {
    sb::TextTable table;
    std::string error;
    ASSERT_TRUE(table.parse(R"({"texts": {"play": "PLAY"}})", error));
    EXPECT_FALSE(table.parse(c.json, error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
    ASSERT_NE(table.find("play"), nullptr) << "the table as it was";
    EXPECT_EQ(*table.find("play"), "PLAY");
  }
}

}  // namespace
