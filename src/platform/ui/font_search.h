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

}  // namespace sb
