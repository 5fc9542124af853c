#pragma once
// ScenarioScript: a scenario file read into lines of tokens.
//
// One command a line; `#` starts a comment (outside strings); strings are in double quotes with
// \" and \\ escapes. Every command and condition name is checked here, so a misspelt word is
// reported as FILE:LINE before anything runs.

#include <optional>
#include <string>
#include <vector>

namespace sb {

struct ScenarioToken {
  std::string text;
  bool quoted = false;
};

struct ScenarioLine {
  int number = 0;
  std::vector<ScenarioToken> tokens;
};

class ScenarioScript {
 public:
  // Parses `text`; on a syntax error returns nothing with "FILE:LINE: message" in `error`.
  static std::optional<ScenarioScript> parse(const std::string& text, const std::string& file,
                                             std::string& error);

  const std::string& file() const { return file_; }
  const std::vector<ScenarioLine>& lines() const { return lines_; }

  // The language's words: commands, and the conditions of `until` and `expect`.
  static bool isCommand(const std::string& word);
  static bool isCondition(const std::string& word);

 private:
  std::string file_;
  std::vector<ScenarioLine> lines_;
};

}  // namespace sb
