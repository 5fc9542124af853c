#pragma once
// Texts: the languages a game ships and the one the player reads now. Every text a player sees
// is looked up here by its key (a Text's `key` in a scene file, or the game's code), so the same
// scene reads in any language.
//
// The files: <assets>/text/languages.json names the languages, with their own names, in the order
// a settings row offers them ({"languages": [{"code": "en", "name": "English"}, ...]}, the first
// is the fallback), and <assets>/text/<code>.json holds each one's table (text_table.h). A
// language written in a script the UI's font lacks names the font family it needs ("font":
// "VL PGothic") and its name in Latin letters ("latin": "Nihongo"), shown while another
// language's font draws. A key the language lacks reads as the fallback's text,
// then as the key itself; either is said once in the log, so a half-translated build still runs.
//
// Which language: the player's choice (a stored setting whose name the game gives), when it names
// a shipped language; else, where the run follows the system, the first of the system's languages
// (system_languages.h) that is shipped, matched by its code and then by its language alone
// ("pt_BR.UTF-8" takes "pt-BR", "de_AT" takes "de", "pt" the first "pt-..."); else the fallback.
// A change shows at once: generation() counts the switches, and whoever wrote a text from the
// table writes it again when it moves (Text does so by itself).
//
// Main thread only. A lookup is a hash probe; the tables are read on a switch, not per frame.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/ui/text_table.h"

namespace sb {

class Log;

class Texts {
 public:
  // Reads the list of languages and the fallback's table from `assetsDir`; a missing or broken
  // file is said in the log (every key then reads as itself).
  void open(const std::string& assetsDir, Log* log);
  bool opened() const { return opened_; }

  // Switches to the language `code` names (as shipped: "pt-BR"); false, keeping the current one,
  // for a language not shipped or a table that cannot be read (said in the log).
  bool use(std::string_view code);
  // The shipped language that `wanted` (codes or locale names, most wanted first) picks, as the
  // header describes; the fallback when none matches.
  std::string pick(const std::vector<std::string>& wanted) const;

  const std::string& language() const { return current_; }
  const std::vector<std::string>& languages() const { return codes_; }
  // The language's own name ("Deutsch"), as the current font can draw it (its Latin name while
  // another font than its own draws); the code for a language not shipped.
  std::string nameOf(std::string_view code) const;
  uint32_t generation() const { return generation_; }
  // The font family the language in use (or `code`) needs ("" = the UI's own).
  const std::string& font() const { return fontOf(current_); }
  const std::string& fontOf(std::string_view code) const;

  // The text of `key` in the current language.
  const std::string& text(std::string_view key);
  // The text with its placeholders filled: format("hold_seconds", {{"side", s}, {"seconds", t}}).
  std::string format(std::string_view key, std::initializer_list<TextArg> args);
  // The same into `out`, whose room is kept (a text changed while driving allocates nothing).
  void format(std::string& out, std::string_view key, std::initializer_list<TextArg> args);
  // A number with `places` decimals as the language writes it ("4.0", "4,0").
  std::string decimal(double value, int places) const;
  // The same into `out`, allocating nothing when it has room (a frame's count-down).
  void decimal(std::string& out, double value, int places) const;

 private:
  bool readTable(const std::string& code, TextTable& table);
  void missing(std::string_view key, bool anywhere);

  std::string dir_;
  Log* log_ = nullptr;
  bool opened_ = false;
  std::vector<std::string> codes_;
  struct Language {
    std::string name, font, latin;
  };
  std::vector<Language> names_;  // by the code's index
  std::string current_;
  TextTable table_;     // the current language's
  TextTable fallback_;  // the first language's
  uint32_t generation_ = 0;
  std::unordered_set<std::string> said_;  // keys already reported missing
  std::string scratch_;
};

}  // namespace sb
