/*
 * Serves each text from the current language's table, then from the first listed language's, then
 * as the key itself. open() must come first: it fills the language list and loads the first
 * language into both tables, so lookups work before any use(). pick() only chooses a code; use()
 * does the switch, replacing the current table and moving the generation on. codes_ and names_ run
 * in parallel by index.
 */
#include "platform/ui/texts.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/regular_file.h"

namespace sb {

namespace {

constexpr size_t kMaxListBytes = 16 * 1024;

// "pt_BR.UTF-8" → "pt-br", "de-AT@euro" → "de-at": a locale or language tag, compared loosely.
std::string normalised(std::string_view name) {
  std::string out;
  for (char c : name) {
    // Encoding and modifier say nothing about the language, so "C.UTF-8" ends up as plain "c",
    // which pick() skips.
    if (c == '.' || c == '@') break;
    out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// A tag without '-' comes back whole, since substr() then takes everything: "pt-br" gives "pt",
// "de" gives "de".
std::string languageOnly(const std::string& tag) {
  return tag.substr(0, tag.find('-'));
}

}  // namespace

void Texts::open(const std::string& assetsDir, Log* log) {
  dir_ = assetsDir + "/text/";
  log_ = log;
  opened_ = true;
  codes_.clear();
  names_.clear();
  std::string bytes, why;
  const std::string list = dir_ + "languages.json";
  if (!readRegularFile(list, kMaxListBytes, bytes, why)) {
    if (log_) log_->write("texts: " + list + ": " + why + "; every text shows its key");
    return;
  }
  // With exceptions off, malformed JSON yields a discarded value that is no object, so it ends in
  // the same log line as a missing list.
  const nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
  const nlohmann::json* langs =
      doc.is_object() && doc.contains("languages") ? &doc["languages"] : nullptr;
  if (!langs || !langs->is_array()) {
    if (log_) log_->write("texts: " + list + ": no \"languages\" list; every text shows its key");
    return;
  }
  for (const nlohmann::json& l : *langs) {
    // Skipped before anything is pushed, which keeps codes_ and names_ the same length.
    if (!l.is_object() || !l.contains("code") || !l["code"].is_string()) continue;
    codes_.push_back(l["code"].get<std::string>());
    const auto member = [&l](const char* key, const std::string& otherwise) {
      return l.contains(key) && l[key].is_string() ? l[key].get<std::string>() : otherwise;
    };
    names_.push_back({member("name", codes_.back()), member("font", ""), ""});
    // Set in a second step because it falls back to the name, which may itself have fallen back to
    // the code.
    names_.back().latin = member("latin", names_.back().name);
  }
  if (codes_.empty()) return;
  if (readTable(codes_.front(), fallback_)) {
    table_ = fallback_;
    current_ = codes_.front();
  }
}

bool Texts::readTable(const std::string& code, TextTable& table) {
  const std::string path = dir_ + code + ".json";
  std::string bytes, why;
  if (!readRegularFile(path, TextTable::kMaxBytes, bytes, why) || !table.parse(bytes, why)) {
    if (log_) log_->write("texts: " + path + ": " + why);
    return false;
  }
  return true;
}

bool Texts::use(std::string_view code) {
  if (code == current_) return true;
  if (std::find(codes_.begin(), codes_.end(), code) == codes_.end()) return false;
  // Read into a local table, so a failure leaves the language in use untouched.
  TextTable read;
  if (!readTable(std::string(code), read)) return false;
  table_ = std::move(read);
  current_ = std::string(code);
  ++generation_;
  // Keys are reported per language: one already said may be missing from the new table too.
  said_.clear();
  return true;
}

// Each wanted entry gets both passes, exact and language only, before the next is tried. With "en"
// and "de" shipped, {"de_AT", "en"} picks "de", although "en" would match exactly.
std::string Texts::pick(const std::vector<std::string>& wanted) const {
  for (const std::string& w : wanted) {
    const std::string tag = normalised(w);
    if (tag.empty() || tag == "c" || tag == "posix") continue;
    for (const std::string& code : codes_)
      if (normalised(code) == tag) return code;
    for (const std::string& code : codes_)
      if (languageOnly(normalised(code)) == languageOnly(tag)) return code;
  }
  return codes_.empty() ? std::string() : codes_.front();
}

std::string Texts::nameOf(std::string_view code) const {
  for (size_t i = 0; i < codes_.size(); ++i)
    if (codes_[i] == code)
      return names_[i].font.empty() || names_[i].font == font() ? names_[i].name : names_[i].latin;
  return std::string(code);
}

const std::string& Texts::fontOf(std::string_view code) const {
  // Static, so the returned reference outlives the call.
  static const std::string none;
  for (size_t i = 0; i < codes_.size(); ++i)
    if (codes_[i] == code) return names_[i].font;
  return none;
}

// The reference is short-lived: use() replaces the table behind it, and the next key found nowhere
// overwrites scratch_. Copy the text to keep it.
const std::string& Texts::text(std::string_view key) {
  if (const std::string* t = table_.find(key)) return *t;
  const std::string* t = fallback_.find(key);
  missing(key, t == nullptr);
  if (t) return *t;
  scratch_.assign(key);
  return scratch_;
}

// `anywhere` is true when the fallback lacks the key as well.
void Texts::missing(std::string_view key, bool anywhere) {
  if (!log_ || !said_.emplace(key).second) return;
  log_->write("texts: no text \"" + std::string(key) + "\" in " +
              (anywhere ? "any language" : current_ + " (shown in " + codes_.front() + ")"));
}

std::string Texts::format(std::string_view key, std::initializer_list<TextArg> args) {
  return fillPlaceholders(text(key), args);
}

void Texts::format(std::string& out, std::string_view key, std::initializer_list<TextArg> args) {
  fillPlaceholders(out, text(key), args);
}

std::string Texts::decimal(double value, int places) const {
  return decimalText(value, places, table_.decimal());
}

void Texts::decimal(std::string& out, double value, int places) const {
  decimalText(out, value, places, table_.decimal());
}

}  // namespace sb
