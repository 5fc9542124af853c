// Small faults of the command line, scenario numbers and files the player names, one table: each
// case runs the game binary once and is answered with a clear line that names what is wrong
// (and where), in bounded time, without a claim that is not true.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "child_process.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

// One row of the table. The arguments come from a function and not a fixed list because they hold
// paths in a folder that exists only once the loop has made it, and because a case creates the
// files, folder or pipe it needs in the same call.
struct SmallFault {
  const char* name;
  // The arguments after the binary, given the case's folder.
  std::function<std::vector<std::string>(const fs::path& work)> args;
  // 1 where the scenario cannot be read or run, 2 where an option itself is refused, 0 where the
  // game reports the fault and still plays to its end.
  int exitCode;
  std::string says;       // expected in stderr or the log (WORK stands for the case's folder)
  // Empty when the case forbids nothing. WORK is not replaced here, so a path in the case's folder
  // cannot be named this way.
  std::string neverSays;  // must not appear anywhere
};

// The fixed name is what lets a case expect "WORK/run.scn:2:", with lines counted from 1 in
// `text`. A second call for the same folder overwrites the first scenario.
std::string scenarioIn(const fs::path& work, const std::string& text) {
  writeFileText((work / "run.scn").string(), text);
  return (work / "run.scn").string();
}

// Arguments for a short run without a scenario. The log must be run.log in the case's folder,
// since the loop looks for the message there as well as in stderr.
std::vector<std::string> headless(const fs::path& work, std::vector<std::string> more) {
  std::vector<std::string> args = {"--headless", "--frames", "30", "--log",
                                   (work / "run.log").string()};
  // A case that tests the save folder passes its own; the others get one inside their folder, so
  // no run touches a real save.
  if (std::find(more.begin(), more.end(), "--save-dir") == more.end())
    more.insert(more.end(), {"--save-dir", (work / "save").string()});
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Each search starts again at the beginning, so `work` itself must not contain "WORK" or the loop
// would not end.
std::string replaced(std::string text, const fs::path& work) {
  for (size_t at; (at = text.find("WORK")) != std::string::npos;)
    text.replace(at, 4, work.string());
  return text;
}

TEST(SmallFaults, EachIsRefusedOrReportedWithItsReason) {
  fs::path longPath;  // 560 bytes in folders of 56 (a single name may have at most 255)
  // Kept relative, so that `w / longPath` appends it; an absolute path would replace `w`.
  for (int i = 0; i < 10; ++i) longPath /= std::string(55, static_cast<char>('a' + i));
  const SmallFault cases[] = {
      {"wait for longer than any number of frames",
       [](const fs::path& w) {
         return std::vector<std::string>{"--scenario", scenarioIn(w, "launch\nwait 1e300\n")};
       },
       1, "WORK/run.scn:2: expected a time of 0 to 86400 seconds, got \"1e300\"", ""},
      {"until within longer than any number of frames",
       [](const fs::path& w) {
         return std::vector<std::string>{
             "--scenario", scenarioIn(w, "launch\nuntil scene GamePlay within 1e300\n")};
       },
       1, "WORK/run.scn:2: expected a time of 0 to 86400 seconds, got \"1e300\"", ""},
      {"a negative within",
       [](const fs::path& w) {
         return std::vector<std::string>{"--scenario",
                                         scenarioIn(w, "launch\nuntil scene GamePlay within -1\n")};
       },
       1, "WORK/run.scn:2: expected a time of 0 to 86400 seconds, got \"-1\"", ""},
      {"a slider dragged to a value no float holds",
       [](const fs::path& w) {
         // The bad value fits a double but is far past a float's largest, about 3.4e38. The slide
         // is the fifth line, hence ":5:" below.
         return std::vector<std::string>{
             "--scenario",
             scenarioIn(w,
                        "set int CityLevel 1\nset int CityMode 1\nload GamePlay\nframes 1\n"
                        "slide GameManager.trainSlider 1e300\n")};
       },
       1, "WORK/run.scn:5: expected a number a float can hold, got \"1e300\"", ""},
      {"an empty --save-dir",
       [](const fs::path&) {
         return std::vector<std::string>{"--headless", "--frames", "1", "--save-dir", ""};
       },
       2, "--save-dir needs a folder, got \"\"", ""},
      {"a --save-dir that is a file",
       [](const fs::path& w) {
         writeFileText((w / "file").string(), "x");
         return headless(w, {"--save-dir", (w / "file").string()});
       },
       0, "events cannot be kept on disk (WORK/file is not a folder", "analytics.jsonl"},
      {"a save folder whose path SQLite cannot open",
       [longPath](const fs::path& w) {
         // The path's full length depends on the temporary folder, so the expected text starts
         // after the number.
         return headless(w, {"--save-dir", (w / longPath).string()});
       },
       0, "bytes long, and SQLite opens save paths of up to 504 (choose a save folder with a", ""},
      {"a save whose own path SQLite takes but whose journal's it does not",
       [](const fs::path& w) {
         // save.db's path is 505 bytes: with "-journal" 513, one past SQLite's 512.
         fs::path folder = w;
         while (folder.string().size() + 55 < 497) folder /= std::string(54, 'p');
         // Fills the folder's path up to 497 bytes: at 450, a name of 46 and its separator are
         // added. "/save.db" then makes 505.
         folder /= std::string(497 - folder.string().size() - 1, 'q');
         return headless(w, {"--save-dir", folder.string()});
       },
       0, "its path is 505 bytes long, and SQLite opens save paths of up to 504 (choose", ""},
      {"the remote configuration is /dev/zero",
       [](const fs::path& w) {
         // The device exists, so a line saying "no such file" would be untrue; it also never ends,
         // so reading it whole would never finish.
         return headless(w, {"--remote-config", "/dev/zero"});
       },
       0, "remote config: fetch failed: cannot read /dev/zero: a device, not a file", "no such"},
      {"the remote configuration is a folder",
       [](const fs::path& w) {
         fs::create_directories(w / "folder");
         return headless(w, {"--remote-config", "file://" + (w / "folder").string()});
       },
       0, "remote config: fetch failed: cannot read WORK/folder: a folder, not a file",
       "<remote config>"},
      {"the remote configuration is a named pipe nobody writes",
       [](const fs::path& w) {
         // Opening a pipe for reading normally blocks until a writer comes, and none does here.
         mkfifo((w / "pipe").c_str(), 0600);
         return headless(w, {"--remote-config", (w / "pipe").string()});
       },
       0, "remote config: fetch failed: cannot read WORK/pipe: a named pipe, not a file", ""},
      {"the remote configuration is missing",
       [](const fs::path& w) {
         return headless(w, {"--remote-config", (w / "missing.json").string()});
       },
       0, "remote config: fetch failed: cannot read WORK/missing.json: no such file", ""},
      {"a scenario that is missing",
       [](const fs::path& w) {
         return std::vector<std::string>{"--scenario", (w / "missing.scn").string()};
       },
       1, "WORK/missing.scn: cannot read the scenario: no such file", ""},
      {"a scenario that is a folder",
       [](const fs::path& w) {
         return std::vector<std::string>{"--scenario", w.string()};
       },
       1, "WORK: cannot read the scenario: a folder, not a file", ""},
  };
  for (const SmallFault& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path work = fs::temp_directory_path() / ("sb-small-" + std::to_string(getpid()));
    // Every case uses the same path, so a log left by an earlier one must not be there to match.
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> argv = c.args(work);
    argv.insert(argv.begin(), SB_SWITCHBACK);
    const Finished f = runToEnd(argv, 60);
    const std::string all = f.err + readFileText((work / "run.log").string());
    EXPECT_FALSE(f.hung);
    EXPECT_EQ(f.exitCode, c.exitCode) << all;
    EXPECT_NE(all.find(replaced(c.says, work)), std::string::npos) << all;
    // An empty string is found in any text, so without this test such a case would always fail.
    if (!c.neverSays.empty()) {
      EXPECT_EQ(all.find(c.neverSays), std::string::npos) << all;
    }
    fs::remove_all(work);
  }
}

}  // namespace
}  // namespace sb::test
