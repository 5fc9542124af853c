/*
 * Turns a script's text into lines of tokens, refusing the whole script at the first line it
 * cannot accept. parse walks the text line by line, has tokenize split each one, then checks the
 * command and, for until and expect, the condition name against two fixed lists. Argument counts
 * and kinds are left to the handlers that run the line.
 */
#include "platform/script/scenario_script.h"

#include <sstream>

namespace sb {

namespace {

// A name here just passes parsing: its handler must still be registered with the runner, or the
// line fails when it is reached.
const char* kCommands[] = {"set",    "remote",    "ads",  "launch",  "load",  "wait",
                           "frames", "press",     "hold", "release", "slide", "key",
                           "ad",     "autopilot", "mark", "until",   "expect"};
const char* kConditions[] = {"scene",   "int",       "string", "text",      "active", "field",
                             "playing", "pressable", "speed",  "timescale", "log",    "music",
                             "banner",  "shown",     "url",    "quit",      "event"};

// Splits one line into tokens; false with a message on an unterminated string or bad escape.
bool tokenize(const std::string& line, std::vector<ScenarioToken>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A carriage return counts as blank, so files with CRLF line ends read the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      ScenarioToken t{"", true};
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          // A backslash must be followed by a quote or another backslash; \n, for one, is refused
          // rather than taken as text.
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
            error = "bad escape in a string (use \\\" or \\\\)";
            return false;
          }
          t.text += line[i++];
        } else {
          t.text += d;
        }
      }
      if (!closed) {
        error = "unterminated string \"" + t.text;
        return false;
      }
      out.push_back(std::move(t));
    } else {
      ScenarioToken t;
      // A word also ends at a quote or #, so wait 5#x reads as wait and 5. The first character is
      // known to be none of these, so the loop takes at least one and tokenize moves on.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
             line[i] != '"' && line[i] != '#')
        t.text += line[i++];
      out.push_back(std::move(t));
    }
  }
  return true;
}

}  // namespace

bool ScenarioScript::isCommand(const std::string& word) {
  for (const char* c : kCommands)
    if (word == c) return true;
  return false;
}

bool ScenarioScript::isCondition(const std::string& word) {
  for (const char* c : kConditions)
    if (word == c) return true;
  return false;
}

std::optional<ScenarioScript> ScenarioScript::parse(const std::string& text,
                                                    const std::string& file, std::string& error) {
  ScenarioScript script;
  script.file_ = file;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Counts blank and comment lines too, so the number matches an editor's.
    ++number;
    ScenarioLine line{number, {}};
    std::string why;
    const std::string where = file + ":" + std::to_string(number) + ": ";
    if (!tokenize(raw, line.tokens, why)) {
      error = where + why;
      return std::nullopt;
    }
    if (line.tokens.empty()) continue;
    const ScenarioToken& head = line.tokens[0];
    if (head.quoted || !isCommand(head.text)) {
      error = where + "unknown command \"" + head.text + "\"";
      return std::nullopt;
    }
    if (head.text == "until" || head.text == "expect") {
      // The size is tested first, since tokens[1] exists only past it.
      if (line.tokens.size() < 2 || line.tokens[1].quoted || !isCondition(line.tokens[1].text)) {
        error =
            where + (line.tokens.size() < 2 ? head.text + " needs a condition"
                                            : "unknown condition \"" + line.tokens[1].text + "\"");
        return std::nullopt;
      }
    }
    script.lines_.push_back(std::move(line));
  }
  return script;
}

}  // namespace sb
