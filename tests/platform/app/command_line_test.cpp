/*
 * Turns short argument lists into Options through parseCommandLine and compares the fields, or the
 * error text, with what is expected. A good list must give a filled optional. A bad one must give
 * an empty optional and an exact message in the caller's error string. The usage text is checked
 * separately, by looking for option names in it.
 */
#include "platform/app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace sb {
namespace {

// The vector is taken by value so that a program name can be put in front without touching the
// caller's list. The parser therefore gets an argv of the usual shape, with argc counting that
// first entry.
std::optional<Options> parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "switchback");
  return parseCommandLine(static_cast<int>(args.size()), args.data(), error);
}

TEST(CommandLine, ReadsEveryOption) {
  std::string error;
  auto o = parse({"--headless", "--save-dir", "/tmp/s", "--log", "l.txt", "--remote-config",
                  "file:///x.json", "--assets", "a", "--frames", "120", "--record", "r.sbj",
                  "--replay", "p.sbj", "--steps", "144", "--describe", "Slider"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->saveDir, "/tmp/s");
  EXPECT_EQ(o->logFile, "l.txt");
  EXPECT_EQ(o->remoteConfig, "file:///x.json");
  EXPECT_EQ(o->assets, "a");
  EXPECT_EQ(o->frames, 120);
  EXPECT_EQ(o->record, "r.sbj");
  EXPECT_EQ(o->replay, "p.sbj");
  EXPECT_EQ(o->steps, 144);
  EXPECT_TRUE(o->describe);
  EXPECT_EQ(o->describeType, "Slider");
}

TEST(CommandLine, DescribeWithoutATypeListsAll) {
  std::string error;
  // The word after --describe is itself an option, so it must not be swallowed as the type name;
  // describeType stays empty while describe is still set.
  auto o = parse({"--describe", "--headless"}, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->describe);
  EXPECT_EQ(o->describeType, "");
}

struct BadCase {
  std::vector<const char*> args;
  const char* message;
};

TEST(CommandLine, MistakesAreOneClearLine) {
  // The word "-3" is taken as the value of --frames and refused as a number, not reported as an
  // unknown option.
  const BadCase cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames takes a whole number of frames, got \"ten\""},
      {{"--frames", "-3"}, "--frames takes a whole number of frames, got \"-3\""},
      {{"--fullscreen"}, "unknown option \"--fullscreen\" (see --help)"},
      {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
      {{"--steps", "60"}, "--steps needs --replay FILE"},
      {{"--replay", "a.sbj", "--steps", "5"},
       "--steps takes frames a second from 10 to 1000, got \"5\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.args, error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
}

TEST(CommandLine, HelpNamesEveryOption) {
  const std::string help = usageText();
  for (const char* opt : {"--headless", "--save-dir", "--log", "--remote-config", "--assets",
                          "--scenario", "--autoplay", "--screenshot", "--frames", "--record",
                          "--replay", "--steps", "--describe", "--help", "--version"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

}  // namespace
}  // namespace sb
