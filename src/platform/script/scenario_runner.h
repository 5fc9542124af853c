#pragma once
// ScenarioRunner: runs a scenario script against the game, headless, frame by frame.
//
// The engine's own commands and conditions are built in (set, launch, load, wait, frames, mark,
// until, expect; scene, int, string, text, active, field, timescale, log, url, quit). The UI, the
// game and its services add the rest through addCommand and addCondition; a word that nothing has
// added fails with "FILE:LINE: unknown command \"WORD\"" (or condition), as a misspelt one does.
//
// A failed expectation prints "FILE:LINE: expected CONDITION, got VALUE" and the run exits 1.

#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/script/scenario_script.h"
#include "platform/core/world.h"

namespace sb {

class ScriptedDriver;

// Raised by commands and conditions for a mistake in the script or a failed step; the runner adds
// FILE:LINE.
class ScenarioError : public std::runtime_error {
 public:
  explicit ScenarioError(const std::string& m) : std::runtime_error(m) {}
};

// The arguments after a command or condition name, with checked conversions.
class ScenarioArgs {
 public:
  // A day of game time: far longer than any scenario runs (5,184,000 frames).
  static constexpr double kMaxSeconds = 86400;

  explicit ScenarioArgs(std::vector<ScenarioToken> tokens) : tokens_(std::move(tokens)) {}
  size_t size() const { return tokens_.size(); }
  const ScenarioToken& at(size_t i) const;
  const std::string& word(size_t i) const;    // an unquoted word
  const std::string& string(size_t i) const;  // a "quoted string"
  double number(size_t i) const;
  // A number a float holds (a slider's value).
  float floatNumber(size_t i) const;
  // A time of 0 up to kMaxSeconds: more would overflow the count of its frames.
  double seconds(size_t i) const;
  int32_t integer(size_t i) const;
  bool boolean(size_t i) const;
  void expectCount(size_t n, const char* usage) const;
  // The conditions as written, for messages.
  std::string joined() const;

 private:
  std::vector<ScenarioToken> tokens_;
};

// What the runner drives: the app's world, launch and frames.
class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;
  virtual World& world() = 0;
  // Starts the game at build index 0; false with the reason in `error`.
  virtual bool launch(std::string& error) = 0;
  // Runs one headless frame of 1/60 s.
  virtual void step() = 0;
  // The hands that work the UI as a player would; null when the run has no UI.
  virtual ScriptedDriver* driver() { return nullptr; }
};

class ScenarioRunner {
 public:
  struct Eval {
    bool holds = false;
    std::string got;
  };
  using Command = std::function<void(const ScenarioArgs&)>;
  using Condition = std::function<Eval(const ScenarioArgs&)>;

  explicit ScenarioRunner(ScenarioHost& host);

  void addCommand(const std::string& name, Command command);
  void addCondition(const std::string& name, Condition condition);

  // Runs the script file; returns the exit status (0 all held, 1 otherwise), messages to `err`.
  int runFile(const std::string& path, std::ostream& err);
  int run(const ScenarioScript& script, std::ostream& err);

  // --- Helpers for commands and conditions --------------------------------------------------
  World& world() { return host_.world(); }
  ScenarioHost& host() { return host_; }
  // "Type.member" → the first component of that type on an active object (enabled or not), in
  // scene order, and the member name. Throws ScenarioError when there is none.
  Component& component(const std::string& typeDotMember, std::string& member);
  // The value of "Type.field"; throws for an unknown field.
  Value field(const std::string& typeDotField);
  // Runs frames until `cond` holds or `seconds` of game time have passed; true when it held.
  bool runUntil(const std::function<bool()>& cond, double seconds);
  // Compares with one of = != < <= > >=; throws on an unknown operator.
  static bool compare(double a, const std::string& op, double b);

 private:
  void execute(const ScenarioLine& line);
  Eval evaluate(const std::vector<ScenarioToken>& condition);
  void addEngineWords();

  ScenarioHost& host_;
  std::map<std::string, Command> commands_;
  std::map<std::string, Condition> conditions_;
  bool launched_ = false;
};

// How a field value reads in a condition: numbers and booleans as numbers; a slider reference as
// its value, an object reference as its activity, another component (an audio source) as whether
// it is enabled. Throws ScenarioError for values with no number.
double numericValue(const Value& v);
std::string describeValue(const Value& v);

}  // namespace sb
