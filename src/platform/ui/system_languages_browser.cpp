/*
 * Asks the page for its language list through a JavaScript snippet, which fills a C buffer with
 * one comma-joined string that is then split into separate names. In the other direction it hands
 * the shown language's code to a hook on Module, if the page has set one.
 */
#include <emscripten.h>

#include <string_view>

#include "platform/ui/system_languages.h"

namespace sb {

namespace {

// navigator.languages joined by commas (navigator.language where the list is missing), written
// into buf (cut to size - 1 bytes, NUL-terminated).
EM_JS(void, sb_browser_languages, (char* buf, int size), {
  const list = navigator.languages && navigator.languages.length ? navigator.languages
                                                                 : [navigator.language || ""];
  stringToUTF8(list.join(","), buf, size);
});

EM_JS(void, sb_tell_language, (const char* code), {
  if (Module.switchbackLanguage) Module.switchbackLanguage(UTF8ToString(code));
});

}  // namespace

void tellLanguageShown(const std::string& code) {
  sb_tell_language(code.c_str());
}

std::vector<std::string> systemLanguages() {
  char joined[512] = {};
  sb_browser_languages(joined, sizeof joined);
  std::vector<std::string> out;
  std::string_view rest(joined);
  // "de-AT,en" gives "de-AT", then "en", where no comma is left and the loop ends; empty items are
  // skipped.
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    if (comma != 0) out.emplace_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace sb
