// Fuzz target: a scenario script, through ScenarioScript::parse. A script is either read into
// lines of tokens or refused with one message "FILE:LINE: why" whose line exists in the text.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/script/scenario_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string file = "fuzzed.scn";
  std::string error;
  const auto script = sb::ScenarioScript::parse(text, file, error);
  if (script) {
    int last = 0;
    for (const sb::ScenarioLine& line : script->lines()) {
      // Lines come in order, each with a known command first.
      if (line.number <= last || line.tokens.empty() ||
          !sb::ScenarioScript::isCommand(line.tokens[0].text)) {
        std::fprintf(stderr, "a parsed line out of order or without a command: %d\n", line.number);
        std::abort();
      }
      last = line.number;
    }
    return 0;
  }
  const std::string prefix = file + ":";
  const long lineNumber =
      error.rfind(prefix, 0) == 0 ? std::atol(error.c_str() + prefix.size()) : 0;
  long lines = 1;
  for (char c : text) lines += c == '\n';
  if (lineNumber < 1 || lineNumber > lines ||
      error.find(": ", prefix.size()) == std::string::npos) {
    std::fprintf(stderr, "a refusal that does not name the file and line: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
