#pragma once
// TextTable: one language's texts, as the game ships them in a JSON file:
//
//   {"decimal": ",",             what stands between a number's whole part and its decimals
//    "texts": {"play": "SPIELEN", "hold_seconds": "{side} HALTEN  {seconds} s", ...}}
//
// A text may hold placeholders, `{name}`, which format() fills in; "{{" stands for "{". Keys and
// texts are strings; a table with anything else, a missing member or more than kMaxBytes is
// refused whole with a reason naming the key, so a broken file never shows half a language.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sb {

class TextTable {
 public:
  static constexpr size_t kMaxBytes = 256 * 1024;

  // Reads the table from the file's text; false with `error` ("texts.play: not a string", ...),
  // and the table stays as it was.
  bool parse(std::string_view json, std::string& error);

  // The text of `key`, or null when the table has none.
  const std::string* find(std::string_view key) const;
  std::vector<std::string> keys() const;
  const std::string& decimal() const { return decimal_; }
  bool empty() const { return texts_.empty(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> texts_;
  std::string decimal_ = ".";
};

// A placeholder's name and what it stands for.
using TextArg = std::pair<std::string_view, std::string_view>;

// `pattern` with every `{name}` replaced by its argument; a placeholder with no argument is left
// as it stands, so a missing one shows rather than vanishing. "{{" is a "{".
std::string fillPlaceholders(std::string_view pattern, std::initializer_list<TextArg> args);
// The same into `out` (emptied first): with room reserved in it, nothing is allocated.
void fillPlaceholders(std::string& out, std::string_view pattern,
                      std::initializer_list<TextArg> args);

// `value` with `places` decimals (rounded), written with `decimal` between the parts: "4,0".
std::string decimalText(double value, int places, std::string_view decimal);
// The same into `out` (emptied first), allocating nothing when it has room.
void decimalText(std::string& out, double value, int places, std::string_view decimal);

}  // namespace sb
