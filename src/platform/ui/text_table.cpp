/*
 * Reads one language's texts and decimal mark from JSON, and builds the strings shown from them.
 * parse fills the table that find and keys read; fillPlaceholders puts named values into a
 * pattern, and decimalText writes a number with a given decimal mark. The last two each have a
 * form that writes into a caller's string, which can reuse its storage, and one that returns a new
 * string.
 */
#include "platform/ui/text_table.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace sb {

namespace {

// The string member `key` of `doc` into `out`; an absent member keeps `out`.
bool stringMember(const nlohmann::json& doc, const char* key, std::string& out,
                  std::string& error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_string()) {
    error = std::string(key) + ": not a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

bool TextTable::parse(std::string_view json, std::string& error) {
  if (json.size() > kMaxBytes) {
    error = "larger than " + std::to_string(kMaxBytes) + " bytes";
    return false;
  }
  // With exceptions turned off, malformed input comes back as a discarded value, checked next.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  std::string decimal = ".";
  if (!stringMember(doc, "decimal", decimal, error)) return false;
  auto texts = doc.find("texts");
  if (texts == doc.end() || !texts->is_object()) {
    error = "texts: missing, or not an object of texts";
    return false;
  }
  // Everything is collected in locals and moved in only at the end, so a failed parse leaves the
  // previous table whole.
  decltype(texts_) read;
  for (auto it = texts->begin(); it != texts->end(); ++it) {
    if (!it.value().is_string()) {
      error = "texts." + it.key() + ": not a string";
      return false;
    }
    read.emplace(it.key(), it.value().get<std::string>());
  }
  texts_ = std::move(read);
  decimal_ = std::move(decimal);
  return true;
}

// The pointer refers into the table and is good only until a later successful parse replaces the
// texts; null means the key is absent.
const std::string* TextTable::find(std::string_view key) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? nullptr : &it->second;
}

std::vector<std::string> TextTable::keys() const {
  std::vector<std::string> out;
  out.reserve(texts_.size());
  for (const auto& [key, text] : texts_) out.push_back(key);
  return out;
}

std::string fillPlaceholders(std::string_view pattern, std::initializer_list<TextArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  fillPlaceholders(out, pattern, args);
  return out;
}

void fillPlaceholders(std::string& out, std::string_view pattern,
                      std::initializer_list<TextArg> args) {
  // The output is emptied before the pattern is read, so the pattern must not view the same
  // string.
  out.clear();
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    // A doubled opening brace gives one literal brace; closing braces have no such rule. With n =
    // 5, "{{a}} {n}" becomes "{a}} 5".
    if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    const size_t close = c == '{' ? pattern.find('}', i + 1) : std::string_view::npos;
    // Ordinary characters land here, and so does an opening brace that is never closed, which is
    // copied as it stands.
    if (close == std::string_view::npos) {
      out += c;
      ++i;
      continue;
    }
    const std::string_view name = pattern.substr(i + 1, close - i - 1);
    const TextArg* arg = nullptr;
    // The last argument of a given name wins. A name with no argument leaves its placeholder
    // visible, braces included.
    for (const TextArg& a : args)
      if (a.first == name) arg = &a;
    if (arg)
      out += arg->second;
    else
      out.append(pattern.substr(i, close - i + 1));
    // Continues after the closing brace in the pattern, so braces inside an inserted value are not
    // expanded.
    i = close + 1;
  }
}

std::string decimalText(double value, int places, std::string_view decimal) {
  std::string out;
  decimalText(out, value, places, decimal);
  return out;
}

void decimalText(std::string& out, double value, int places, std::string_view decimal) {
  char buf[48];
  // Negative places count as 0. 3.14159 with 2 places and "," is printed as "3.14" and comes out
  // as "3,14".
  std::snprintf(buf, sizeof buf, "%.*f", places < 0 ? 0 : places, value);
  out.clear();
  for (const char* c = buf; *c; ++c)
    if (*c == '.')
      out.append(decimal);
    else
      out += *c;
}

}  // namespace sb
