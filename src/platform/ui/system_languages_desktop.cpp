/*
 * Builds the language list from environment variables, most wanted first, skipping unset or empty
 * ones.
 */
#include <cstdlib>
#include <string_view>

#include "platform/ui/system_languages.h"

namespace sb {

std::vector<std::string> systemLanguages() {
  std::vector<std::string> out;
  // LANGUAGE is a list ("de:en"); the others name one locale each.
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      if (colon != 0) out.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // Values are appended unaltered and duplicates stay: LANGUAGE "de:en" with LANG "de_DE.UTF-8"
  // gives "de", "en", "de_DE.UTF-8".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) out.emplace_back(v);
  return out;
}

void tellLanguageShown(const std::string&) {}

}  // namespace sb
