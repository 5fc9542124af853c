#pragma once
// The command line of the switchback binary.

#include <optional>
#include <string>

namespace sb {

struct Options {
  bool headless = false;
  std::string saveDir;  // empty: the default save directory (a scenario: a fresh temporary one)
  std::string logFile;
  std::string remoteConfig;  // empty: the bundled assets/config/remote.json
  std::string graphics;      // "low", "medium", "high"; empty: as the save says
  std::string assets;        // empty: beside the binary, else the source tree
  std::string scenario;
  bool autoplay = false;
  std::string screenshot;
  int frames = -1;     // -1: run until the game quits
  std::string record;  // every journaled run is also written here
  std::string replay;  // a journal to play back
  int steps = 0;       // --replay --steps N: the recorded input re-timed to N frames a second
  bool describe = false;
  std::string describeType;  // empty: every type
  bool help = false;
  bool version = false;
};

// Parses argv; on a mistake returns nothing and puts a one-line message in `error`.
std::optional<Options> parseCommandLine(int argc, const char* const* argv, std::string& error);

// The --help text.
std::string usageText();

}  // namespace sb
