/*
 * Runs a parsed script from top to bottom, each line looked up by name in a table of commands;
 * expect and until then look their condition up in a second table. Reading errors, unknown words
 * and failed checks are thrown as ScenarioError and caught in run, which adds the position, prints
 * and stops. The world moves on when a command calls host_.step(), so consecutive expect lines see
 * the same frame. ScenarioScript::parse has its own word lists, so a new word needs an entry there
 * as well as a call to addCommand or addCondition before the script runs.
 */
#include "platform/script/scenario_runner.h"

// Sections (each under a "// --- NAME" banner):
//   Arguments                     reading a command's words: names, numbers, quoted strings
//   Values                        a component's field as a condition reads it
//   The runner                    the script's commands, frames and expectations in order
//   The engine's own words        commands and conditions every game has

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "platform/app/app_requests.h"
#include "platform/core/number_text.h"
#include "platform/core/regular_file.h"

namespace sb {

namespace {

// Far above any script (the crash test's 4,000 frames of writes are 1 MB).
constexpr size_t kMaxScenarioBytes = size_t{64} << 20;

}  // namespace

// --- Arguments -----------------------------------------------------------------------------------

const ScenarioToken& ScenarioArgs::at(size_t i) const {
  if (i >= tokens_.size()) throw ScenarioError("missing argument " + std::to_string(i + 1));
  return tokens_[i];
}

const std::string& ScenarioArgs::word(size_t i) const {
  const ScenarioToken& t = at(i);
  // A quoted token is refused, so "5" in quotes does not pass as a number: the number, integer and
  // boolean conversions read through here.
  if (t.quoted) throw ScenarioError("unexpected string \"" + t.text + "\"");
  return t.text;
}

const std::string& ScenarioArgs::string(size_t i) const {
  const ScenarioToken& t = at(i);
  if (!t.quoted) throw ScenarioError("expected a \"quoted string\", got \"" + t.text + "\"");
  return t.text;
}

double ScenarioArgs::number(size_t i) const {
  const std::string& w = word(i);
  double v = 0;
  // Infinity and NaN are refused here, so the range checks in floatNumber and seconds can rely on
  // ordinary comparisons.
  if (!parseDouble(w, v) || !std::isfinite(v))
    throw ScenarioError("expected a number, got \"" + w + "\"");
  return v;
}

float ScenarioArgs::floatNumber(size_t i) const {
  const double v = number(i);
  // Tested before the cast, since converting a double beyond float's range is undefined: 1e39 is
  // refused, 3e38 passes.
  if (std::fabs(v) > std::numeric_limits<float>::max())
    throw ScenarioError("expected a number a float can hold, got \"" + word(i) + "\"");
  return static_cast<float>(v);
}

double ScenarioArgs::seconds(size_t i) const {
  const double v = number(i);
  if (v < 0 || v > kMaxSeconds)
    throw ScenarioError("expected a time of 0 to " + std::to_string(static_cast<int>(kMaxSeconds)) +
                        " seconds, got \"" + word(i) + "\"");
  return v;
}

int32_t ScenarioArgs::integer(size_t i) const {
  const std::string& w = word(i);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // from_chars stops at the first character it cannot use, so the end check refuses "12x";
  // 2147483648 sets ec as out of range, and a leading plus is refused too.
  if (ec != std::errc() || end != w.data() + w.size())
    throw ScenarioError("expected a 32-bit integer, got \"" + w + "\"");
  return v;
}

bool ScenarioArgs::boolean(size_t i) const {
  const std::string& w = word(i);
  if (w == "true") return true;
  if (w == "false") return false;
  throw ScenarioError("expected true or false, got \"" + w + "\"");
}

void ScenarioArgs::expectCount(size_t n, const char* usage) const {
  if (tokens_.size() == n) return;
  if (tokens_.size() > n)
    throw ScenarioError("unexpected \"" + tokens_[n].text + "\" (usage: " + usage + ")");
  throw ScenarioError(std::string("missing argument (usage: ") + usage + ")");
}

std::string ScenarioArgs::joined() const {
  std::string out;
  for (const auto& t : tokens_) {
    if (!out.empty()) out += ' ';
    out += t.quoted ? "\"" + t.text + "\"" : t.text;
  }
  return out;
}

// --- Values -------------------------------------------------------------------------------------

double numericValue(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* d = std::get_if<double>(&v)) return *d;
  // An empty object reference counts as inactive, 0, while an empty component reference below is
  // an error.
  if (auto* o = std::get_if<Ref<Object>>(&v)) return o->get() && (*o)->activeSelf() ? 1 : 0;
  if (auto* c = std::get_if<Ref<Component>>(&v)) {
    Component* comp = c->get();
    if (!comp) throw ScenarioError("the reference is empty");
    // A component with a field named value reads as that field, by recursion, so a slider gives
    // its number; one without it gives 1 or 0 for enabled.
    if (const FieldInfo* value = comp->type().field("value"))
      return numericValue(value->get(*comp));
    return comp->enabled() ? 1 : 0;
  }
  throw ScenarioError("the field holds no number");
}

std::string describeValue(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
  if (auto* o = std::get_if<Ref<Object>>(&v)) {
    if (!o->get()) return "none";
    return (*o)->activeSelf() ? "true" : "false";
  }
  if (auto* c = std::get_if<Ref<Component>>(&v)) {
    if (!c->get()) return "none";
  }
  double n = numericValue(v);
  char buf[64];
  // Six significant digits, for messages: 1/3 reads 0.333333, while comparisons use the full
  // value.
  std::snprintf(buf, sizeof buf, "%.6g", n);
  return buf;
}

bool ScenarioRunner::compare(double a, const std::string& op, double b) {
  if (op == "=") return a == b;
  if (op == "!=") return a != b;
  if (op == "<") return a < b;
  if (op == "<=") return a <= b;
  if (op == ">") return a > b;
  if (op == ">=") return a >= b;
  throw ScenarioError("unknown comparison \"" + op + "\" (use = != < <= > >=)");
}

// --- The runner ---------------------------------------------------------------------------------

ScenarioRunner::ScenarioRunner(ScenarioHost& host) : host_(host) {
  // Registered first, so a word added later under the same name replaces the built-in one. The
  // lambdas capture this, so the runner must not be moved or copied while they are in use.
  addEngineWords();
}

void ScenarioRunner::addCommand(const std::string& name, Command command) {
  commands_[name] = std::move(command);
}

void ScenarioRunner::addCondition(const std::string& name, Condition condition) {
  conditions_[name] = std::move(condition);
}

int ScenarioRunner::runFile(const std::string& path, std::ostream& err) {
  std::string text, why;
  if (!readRegularFile(path, kMaxScenarioBytes, text, why)) {
    err << path << ": cannot read the scenario: " << why << "\n";
    return 1;
  }
  std::string error;
  // Parsing covers the whole text before the first command runs, so a syntax error on the last
  // line leaves the game untouched.
  auto script = ScenarioScript::parse(text, path, error);
  if (!script) {
    err << error << "\n";
    return 1;
  }
  return run(*script, err);
}

int ScenarioRunner::run(const ScenarioScript& script, std::ostream& err) {
  for (const ScenarioLine& line : script.lines()) {
    try {
      // Only ScenarioError is caught; any other exception leaves run and reaches its caller.
      execute(line);
    } catch (const ScenarioError& e) {
      err << script.file() << ":" << line.number << ": " << e.what() << "\n";
      return 1;
    }
    // A requested quit ends the script with status 0, and the lines after it are not run. A check
    // of the quit therefore belongs on the line that waits for it, as in "until quit".
    if (quitRequested(world())) break;
  }
  return 0;
}

void ScenarioRunner::execute(const ScenarioLine& line) {
  // tokens[0] exists because parse drops lines without tokens; the handler gets the rest, so
  // argument 0 is the word after the name.
  const std::string& name = line.tokens[0].text;
  ScenarioArgs args(std::vector<ScenarioToken>(line.tokens.begin() + 1, line.tokens.end()));
  auto it = commands_.find(name);
  if (it == commands_.end()) throw ScenarioError("unknown command \"" + name + "\"");
  it->second(args);
}

ScenarioRunner::Eval ScenarioRunner::evaluate(const std::vector<ScenarioToken>& condition) {
  // Needs at least one token, which parse ensures by refusing an expect or until with no
  // condition.
  const std::string& name = condition[0].text;
  auto it = conditions_.find(name);
  if (it == conditions_.end()) throw ScenarioError("unknown condition \"" + name + "\"");
  return it->second(
      ScenarioArgs(std::vector<ScenarioToken>(condition.begin() + 1, condition.end())));
}

bool ScenarioRunner::runUntil(const std::function<bool()>& cond, double seconds) {
  // Counted in World::kFrameStep frames, which is game time while the game runs; a paused game
  // (time scale 0) still gives up after as many frames.
  const long frames = std::lround(std::ceil(seconds * World::kFramesPerSecond - 1e-9));
  // The frame count rounds up, and the 1e-9 absorbs rounding noise: at 60 frames a second, 0.51 s
  // is 30.6 and gives 31, while a product a hair above 30 stays 30. The condition is tested before
  // the quit, so one that comes true in the quitting frame still counts.
  for (long i = 0; i < frames; ++i) {
    if (cond()) return true;
    if (quitRequested(world())) return false;
    host_.step();
  }
  // Tests the state after the last step; with 0 seconds the loop is skipped and this is the one
  // test.
  return cond();
}

Component& ScenarioRunner::component(const std::string& typeDotMember, std::string& member) {
  const auto dot = typeDotMember.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == typeDotMember.size())
    throw ScenarioError("expected Type.name, got \"" + typeDotMember + "\"");
  const std::string typeName = typeDotMember.substr(0, dot);
  member = typeDotMember.substr(dot + 1);
  const TypeInfo* type = world().registry().find(typeName);
  if (!type) throw ScenarioError("unknown component type \"" + typeName + "\"");
  for (const auto& o : world().objects()) {
    // Objects waiting to be destroyed are passed over, so a component of a dying object is not
    // picked ahead of a live one.
    if (!o->activeInHierarchy() || o->destroyRequested()) continue;
    // Types are compared by TypeInfo address, so only a component of exactly that registered type
    // matches.
    for (const auto& c : o->components())
      if (&c->type() == type) return *c;
  }
  throw ScenarioError("no " + typeName + " in the loaded scenes");
}

Value ScenarioRunner::field(const std::string& typeDotField) {
  std::string name;
  Component& c = component(typeDotField, name);
  const FieldInfo* f = c.type().field(name);
  if (!f) throw ScenarioError(c.type().name + " has no field \"" + name + "\"");
  return f->get(c);
}

// --- The engine's own words ---------------------------------------------------------------------

void ScenarioRunner::addEngineWords() {
  addCommand("set", [this](const ScenarioArgs& a) {
    a.expectCount(3, "set int KEY N | set string KEY \"TEXT\"");
    const std::string& kind = a.word(0);
    const std::string& key = a.word(1);
    if (kind == "int")
      world().store().setInt(key, a.integer(2));
    else if (kind == "string")
      world().store().setString(key, a.string(2));
    else
      throw ScenarioError("expected int or string, got \"" + kind + "\"");
  });
  addCommand("launch", [this](const ScenarioArgs& a) {
    a.expectCount(0, "launch");
    std::string error;
    if (!host_.launch(error)) throw ScenarioError("launch failed: " + error);
    launched_ = true;
  });
  addCommand("load", [this](const ScenarioArgs& a) {
    a.expectCount(1, "load SCENE");
    // Checked first so that an unknown name gets its own message, apart from a listed scene that
    // fails to load.
    if (world().buildIndexOf(a.word(0)) < 0)
      throw ScenarioError("no scene \"" + a.word(0) + "\" in the build list");
    std::string errors;
    if (!world().loadSceneNow(a.word(0), &errors)) {
      while (!errors.empty() && errors.back() == '\n') errors.pop_back();
      throw ScenarioError("cannot load " + a.word(0) + ": " + errors);
    }
  });
  addCommand("wait", [this](const ScenarioArgs& a) {
    a.expectCount(1, "wait SECONDS");
    const double s = a.seconds(0);
    // Rounds to the nearest frame, unlike until, which rounds up: at 60 frames a second, 0.02 s is
    // 1.2 and gives 1 frame, where until would allow 2.
    const long frames = std::lround(s * World::kFramesPerSecond);
    for (long i = 0; i < frames && !quitRequested(world()); ++i) host_.step();
  });
  addCommand("frames", [this](const ScenarioArgs& a) {
    a.expectCount(1, "frames N");
    const int32_t n = a.integer(0);
    if (n < 0) throw ScenarioError("frames needs 0 or more");
    for (int32_t i = 0; i < n && !quitRequested(world()); ++i) host_.step();
  });
  addCommand("mark", [this](const ScenarioArgs& a) {
    a.expectCount(0, "mark");
    world().log().mark();
  });
  auto conditionTokens = [](const ScenarioArgs& a, double* within) {
    std::vector<ScenarioToken> c;
    for (size_t i = 0; i < a.size(); ++i) c.push_back(a.at(i));
    // Takes a trailing "within SECONDS" off the condition: in until log "Saved" within 5, the four
    // tokens after until become two and *within becomes 5. Three tokens are the least, so that a
    // name remains; a quoted "within" is text and stays.
    if (within && c.size() >= 3 && !c[c.size() - 2].quoted && c[c.size() - 2].text == "within") {
      ScenarioArgs tail({c.back()});
      *within = tail.seconds(0);
      c.resize(c.size() - 2);
    }
    return c;
  };
  addCommand("expect", [this, conditionTokens](const ScenarioArgs& a) {
    auto c = conditionTokens(a, nullptr);
    Eval e = evaluate(c);
    if (!e.holds) throw ScenarioError("expected " + ScenarioArgs(c).joined() + ", got " + e.got);
  });
  addCommand("until", [this, conditionTokens](const ScenarioArgs& a) {
    double within = 60.0;
    auto c = conditionTokens(a, &within);
    // Kept outside the lambda so that the failure message can tell the value of the last test. A
    // ScenarioError from evaluate is not caught here, so a missing component fails the line at
    // once instead of being waited for.
    Eval last;
    const bool held = runUntil(
        [&] {
          last = evaluate(c);
          return last.holds;
        },
        within);
    if (!held)
      throw ScenarioError("expected " + ScenarioArgs(c).joined() + " within " +
                          describeValue(within) + " s, got " + last.got);
  });

  addCondition("scene", [this](const ScenarioArgs& a) {
    a.expectCount(1, "scene NAME");
    const std::string& now = world().activeSceneName();
    return Eval{now == a.word(0), now.empty() ? "no scene" : now};
  });
  addCondition("int", [this](const ScenarioArgs& a) {
    a.expectCount(2, "int KEY N");
    const int32_t v = world().store().getInt(a.word(0));
    return Eval{v == a.integer(1), std::to_string(v)};
  });
  addCondition("string", [this](const ScenarioArgs& a) {
    a.expectCount(2, "string KEY \"TEXT\"");
    const std::string& v = world().store().getString(a.word(0));
    return Eval{v == a.string(1), "\"" + v + "\""};
  });
  addCondition("text", [this](const ScenarioArgs& a) {
    a.expectCount(2, "text Type.field \"TEXT\"");
    Value v = field(a.word(0));
    auto* ref = std::get_if<Ref<Component>>(&v);
    Component* label = ref ? ref->get() : nullptr;
    const FieldInfo* text = label ? label->type().field("text") : nullptr;
    if (!text) throw ScenarioError(a.word(0) + " does not hold a text label");
    const std::string now = std::get<std::string>(text->get(*label));
    return Eval{now == a.string(1), "\"" + now + "\""};
  });
  addCondition("active", [this](const ScenarioArgs& a) {
    a.expectCount(2, "active Type.field true|false");
    Value v = field(a.word(0));
    Object* o = nullptr;
    if (auto* r = std::get_if<Ref<Object>>(&v)) o = r->get();
    if (auto* r = std::get_if<Ref<Component>>(&v)) o = r->get() ? &(*r)->object() : nullptr;
    if (!o) throw ScenarioError(a.word(0) + " holds no object");
    return Eval{o->activeSelf() == a.boolean(1), o->activeSelf() ? "true" : "false"};
  });
  addCondition("field", [this](const ScenarioArgs& a) {
    a.expectCount(3, "field Type.field OP VALUE");
    Value v = field(a.word(0));
    const std::string& want = a.word(2);
    // true and false become 1 and 0 to match numericValue, so "field Door.open = true" compares 1
    // with 1 when the bool is set.
    const double rhs = want == "true" ? 1 : want == "false" ? 0 : a.number(2);
    return Eval{compare(numericValue(v), a.word(1), rhs), describeValue(v)};
  });
  addCondition("timescale", [this](const ScenarioArgs& a) {
    a.expectCount(1, "timescale VALUE");
    const double now = world().timeScale();
    return Eval{now == a.number(0), describeValue(now)};
  });
  addCondition("log", [this](const ScenarioArgs& a) {
    // Without a count, one line since the mark is enough; with one, the number must match exactly,
    // so log 0 "TEXT" checks that there was none.
    if (a.size() == 1) {
      const size_t n = world().log().countSinceMark(a.string(0));
      return Eval{n > 0, std::to_string(n) + " such lines"};
    }
    a.expectCount(2, "log \"TEXT\" | log N \"TEXT\"");
    const size_t n = world().log().countSinceMark(a.string(1));
    // Widened to a signed 64-bit value, since comparing size_t with a negative N would turn N into
    // a huge unsigned number.
    return Eval{static_cast<int64_t>(n) == a.integer(0), std::to_string(n) + " such lines"};
  });
  addCondition("url", [this](const ScenarioArgs& a) {
    a.expectCount(1, "url \"ADDRESS\"");
    const AppRequests* requests = world().module<AppRequests>();
    // Having no AppRequests module reads the same as no link opened yet.
    const std::string last = requests ? requests->lastOpenedUrl() : std::string();
    return Eval{last == a.string(0), last.empty() ? "no link opened" : "\"" + last + "\""};
  });
  addCondition("quit", [this](const ScenarioArgs& a) {
    a.expectCount(0, "quit");
    const bool quit = quitRequested(world());
    return Eval{quit, quit ? "quit" : "still running"};
  });
}

}  // namespace sb
