/*
 * Turns raw text from scene files into one-line fault messages and collects them under a cap. File
 * names and keys pass through an escaper that checks each byte or UTF-8 sequence, while a place is
 * built by walking its parent links from the root. The finished lines go to a vector the caller
 * owns; those past the cap are only counted, and the count becomes a closing line.
 */
#include "platform/scene/scene_faults.h"

namespace sb::scene {

namespace {

// Length of the UTF-8 sequence at `s[i]` when it is well formed and not a C1 control
// (U+0080..U+009F, which some terminals obey); 0 otherwise.
size_t printableSequence(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  // Leads from 0xF5 up were given length 3 above, so they are refused here; the size check keeps
  // the loop from reading past the end.
  if (length == 0 || lead >= 0xF5 || i + length > s.size()) return 0;
  // The mask keeps the lead's payload bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  uint32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i + k) & 0x3F);
  }
  // Smallest code each length may carry, which refuses overlong forms: E0 80 AF decodes to 0x2F,
  // below 0x800.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return code <= 0x9F ? 0 : length;
}

void appendEscaped(std::string& out, unsigned char c) {
  // Backslashes and quotes come here only from quotedText().
  static const char* kHex = "0123456789abcdef";
  switch (c) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '"':
      out += "\\\"";
      return;
    default:
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
  }
}

// `text` with every byte that could act on a terminal escaped; with `quotes`, backslashes and
// double quotes too, so that a quoted value reads back unambiguously.
std::string escaped(std::string_view text, size_t limit, bool quotes) {
  std::string out;
  size_t i = 0;
  // `limit` counts bytes of input, not output: an escape can be four characters for one byte, and
  // a sequence that starts before the limit is copied whole.
  while (i < text.size() && i < limit) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && !(quotes && (c == '\\' || c == '"'))) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t n = c >= 0x80 ? printableSequence(text, i) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      appendEscaped(out, c);
      // Only one byte is skipped, so valid text right after a broken lead is still shown.
      ++i;
    }
  }
  return out;
}

std::string lengthOf(std::string_view text) {
  return " (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string printable(std::string_view text, size_t limit) {
  std::string out = escaped(text, limit, false);
  return text.size() > limit ? out + "..." + lengthOf(text) : out;
}

std::string quotedText(std::string_view text) {
  const std::string body = escaped(text, SceneLimits::kQuoted, true);
  if (text.size() > SceneLimits::kQuoted) return "\"" + body + "...\"" + lengthOf(text);
  return "\"" + body + "\"";
}

std::string fileTooLarge(uintmax_t bytes) {
  return "larger than the " + std::to_string(SceneLimits::kFileBytes >> 20) +
         " MB a scene or prefab file may have (" + std::to_string(bytes) + " bytes)";
}

// A parent takes precedence over `spelled`, which matters only at the root. Index 0 is a real
// element; -1 means none.
std::string Where::str() const {
  std::string out = parent ? parent->str() : spelled ? *spelled : std::string();
  if (index >= 0) return out + "[" + std::to_string(index) + "]";
  if (key.empty()) return out;
  return out.empty() ? printable(key) : out + "." + printable(key);
}

std::string SceneFaults::place(std::string_view file, const Where& where) {
  const std::string path = where.str();
  return printable(file) + (path.empty() ? "" : ": " + path);
}

void SceneFaults::add(std::string_view file, const Where& where, const std::string& message) {
  addLine(place(file, where) + ": " + message);
}

void SceneFaults::add(std::string_view file, const std::string& place, const std::string& message) {
  addLine(printable(file) + ": " + place + ": " + message);
}

// Stores the line as given, so callers escape file text beforehand.
void SceneFaults::addLine(std::string line) {
  if (lines_.size() < SceneLimits::kFaults)
    lines_.push_back(std::move(line));
  else
    ++unshown_;
}

bool SceneFaults::expected(const char* what, JsonValue j, std::string_view file,
                           const Where& path) {
  add(file, path, std::string("expected ") + what + ", got " + j.typeName());
  return false;
}

void SceneFaults::finish(std::string_view file) {
  // Pushed directly, since addLine() would only count it once the cap is reached.
  if (unshown_ > 0)
    lines_.push_back(printable(file) + ": and " + std::to_string(unshown_) + " more faults");
  unshown_ = 0;
}

void SceneFaults::replaceWith(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  unshown_ = 0;
}

}  // namespace sb::scene
