// The browser's fonts: there is no fontconfig and no system font folder, so the build packs
// DejaVu Sans and its bold face into the data package, at these paths; a language's own font is
// fetched by the page into /fonts when that language is chosen.

#include <emscripten.h>

#include <filesystem>
#include <set>

#include "platform/ui/font_search.h"

namespace sb {

namespace {

// Asks the page for a font file it keeps apart (web/page.js fetches it into the file system).
EM_JS(void, sb_want_font_file, (const char* path), {
  if (Module.switchbackWantFile) Module.switchbackWantFile(UTF8ToString(path));
});

}  // namespace

std::string findFamilyFont(const std::string& family) {
  std::string file = "/fonts/";
  for (char c : family)
    if (c != ' ') file += c;
  file += ".ttf";
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return file;
  static std::set<std::string> asked;
  if (asked.insert(file).second) sb_want_font_file(file.c_str());
  return {};
}

bool familyFontsArriveLate() {
  return true;
}

FontFiles findSystemFonts() {
  return {"/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"};
}

}  // namespace sb
