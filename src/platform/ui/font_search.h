#pragma once
// Where the UI's faces are when no font file is given: fontconfig's DejaVu Sans on the desktop
// (font_search_fontconfig.cpp), the files the browser build packs beside the assets
// (font_search_bundled.cpp). One of the two is built. Internal to TextMeasurer.

#include <string>

namespace sb {

struct FontFiles {
  std::string regular;  // "" when none was found
  std::string bold;     // "" when the family has no bold face (it is synthesised then)
};

FontFiles findSystemFonts();

// The file of the font family a language needs ("VL Gothic"), "" when the system has none of
// that family (fontconfig's nearest match of another family does not count). The browser build
// names the file its page fetches: "/fonts/VLGothic.ttf".
std::string findFamilyFont(const std::string& family);

}  // namespace sb
