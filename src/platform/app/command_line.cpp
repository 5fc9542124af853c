/*
 * Turns the program's arguments into an Options value, or into a one-line reason why they can't be
 * used. A single pass goes left to right: options that takesValue names consume the following
 * argument, the others set a flag, and rules that link two options wait until the pass is over.
 * The first fault ends the parse, so the caller gets either complete options or an error, never a
 * half-filled result. Nothing is opened or run here, and the usage text is returned rather than
 * printed.
 */
#include "platform/app/command_line.h"

#include <charconv>
#include <string_view>

namespace sb {

// Written by hand and not derived from the parser: an option added, renamed or given another range
// there needs the same change here.
std::string usageText() {
  return "usage: switchback [options]\n"
         "\n"
         "Drive trains through city and forest levels. Without options the game opens a window.\n"
         "\n"
         "  --headless            no window and no audio device; 1/60 s frames as fast as the\n"
         "                        machine runs them\n"
         "  --save-dir DIR        where the saved progress and settings live (default:\n"
         "                        $XDG_DATA_HOME/switchback, else ~/.local/share/switchback)\n"
         "  --log FILE            also append the engine log to FILE\n"
         "  --remote-config URL   http, https or file address of the remote configuration\n"
         "                        (default: the bundled assets/config/remote.json)\n"
         "  --assets DIR          the assets folder (default: beside the binary, else the source\n"
         "                        tree it was built from)\n"
         "  --scenario FILE       run a scenario script headless; exit 0 when every expectation\n"
         "                        holds, else 1 with FILE:LINE: expected ..., got ...\n"
         "  --autoplay            the autopilot plays every level of both modes from the main\n"
         "                        menu and prints one line per level\n"
         "  --screenshot FILE     with --frames N: render N frames in a window, save a PNG, quit\n"
         "                        (with --replay: the picture of the run's frame N)\n"
         "  --frames N            quit after N frames\n"
         "  --record FILE         also write the journal of each level run to FILE\n"
         "  --replay FILE         play a level run's journal back (headless or in the window);\n"
         "                        exit 0 when it ends as recorded, else 1 with FILE: second N:\n"
         "                        the state differs (...), or FILE: byte N: ... for a damaged one\n"
         "  --steps N             with --replay --headless: the recorded input at the same\n"
         "                        times, as a display drawing N frames a second hands it to\n"
         "                        the game; prints the outcome\n"
         "  --graphics TIER       draw at quality tier low, medium or high, as the settings'\n"
         "                        GRAPHICS row picks it (kept in the save)\n"
         "  --describe [TYPE]     list every component type (or one) with its fields and\n"
         "                        operations, then quit\n"
         "  --help                this text\n"
         "  --version             the version\n";
}

namespace {

// Must agree with the assignments in parseCommandLine. A name missing here ends as an unknown
// option, even if an assignment exists for it; a name listed here without an assignment would have
// its value consumed and dropped.
bool takesValue(std::string_view opt) {
  return opt == "--save-dir" || opt == "--log" || opt == "--remote-config" || opt == "--assets" ||
         opt == "--scenario" || opt == "--screenshot" || opt == "--frames" || opt == "--record" ||
         opt == "--replay" || opt == "--steps" || opt == "--graphics";
}

}  // namespace

// Writes `error` only when it returns nullopt. Starts at index 1 because argv[0] is the program's
// name. When a value option is repeated, the last one wins.
std::optional<Options> parseCommandLine(int argc, const char* const* argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (takesValue(arg)) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return std::nullopt;
      }
      // The value is taken even when it begins with a dash, so "--frames -5" gets as far as the
      // number check and is refused there.
      const std::string value = argv[++i];
      if (arg == "--save-dir" && value.empty()) {
        // An empty folder name would quietly mean the default save: the wrong progress.
        error = "--save-dir needs a folder, got \"\"";
        return std::nullopt;
      }
      if (arg == "--save-dir") o.saveDir = value;
      if (arg == "--log") o.logFile = value;
      if (arg == "--remote-config") o.remoteConfig = value;
      if (arg == "--assets") o.assets = value;
      if (arg == "--scenario") o.scenario = value;
      if (arg == "--screenshot") o.screenshot = value;
      if (arg == "--record") o.record = value;
      if (arg == "--replay") o.replay = value;
      if (arg == "--graphics") {
        if (value != "low" && value != "medium" && value != "high") {
          error = "--graphics takes low, medium or high, got \"" + value + "\"";
          return std::nullopt;
        }
        o.graphics = value;
      }
      if (arg == "--frames" || arg == "--steps") {
        int n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        const bool steps = arg == "--steps";
        // from_chars stops at the first character that isn't part of the number without reporting
        // an error, so the end must be compared too: "12x" parses as 12 but leaves "x" and is
        // refused. A number too large for int sets ec. Zero is valid for --frames, while --steps
        // accepts 10 to 1000 inclusive.
        if (ec != std::errc() || end != value.data() + value.size() || n < 0 ||
            (steps && (n < 10 || n > 1000))) {
          error = steps ? "--steps takes frames a second from 10 to 1000, got \"" + value + "\""
                        : "--frames takes a whole number of frames, got \"" + value + "\"";
          return std::nullopt;
        }
        (steps ? o.steps : o.frames) = n;
      }
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--describe") {
      o.describe = true;
      // The type is optional: "--describe --headless" leaves the second word for the next turn of
      // the loop, while "--describe Train" consumes it.
      if (i + 1 < argc && argv[i + 1][0] != '-') o.describeType = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else {
      error = "unknown option \"" + std::string(arg) + "\" (see --help)";
      return std::nullopt;
    }
  }
  // Checked after the loop so that --steps may come before --replay. An accepted --steps is at
  // least 10, so a positive value means it was given.
  if (o.steps > 0 && o.replay.empty()) {
    error = "--steps needs --replay FILE";
    return std::nullopt;
  }
  // The loop never stores a negative frame count, so a negative one here means --frames was not
  // given; "--frames 0" passes.
  if (!o.screenshot.empty() && o.frames < 0) {
    error = "--screenshot needs --frames N";
    return std::nullopt;
  }
  return o;
}

}  // namespace sb
