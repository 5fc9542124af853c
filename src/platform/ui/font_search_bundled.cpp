// The browser's fonts: there is no fontconfig and no system font folder, so the build packs
// DejaVu Sans and its bold face into the data package, at these paths; a language's own font is
// fetched by the page into /fonts when that language is chosen.

#include "platform/ui/font_search.h"

namespace sb {

std::string findFamilyFont(const std::string& family) {
  std::string file = "/fonts/";
  for (char c : family)
    if (c != ' ') file += c;
  return file + ".ttf";
}

FontFiles findSystemFonts() {
  return {"/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"};
}

}  // namespace sb
