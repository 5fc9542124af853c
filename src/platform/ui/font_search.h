#pragma once
// Where the UI's faces are when no font file is given: fontconfig's DejaVu Sans on the desktop
// (font_search_fontconfig.cpp), the files the browser build packs beside the assets
// (font_search_bundled.cpp). One of the two is built. Internal to the UI (its measurer, and the
// UI module that waits for a language's font).

#include <string>

namespace sb {

struct FontFiles {
  std::string regular;  // "" when none was found
  std::string bold;     // "" when the family has no bold face (it is synthesised then)
};

FontFiles findSystemFonts();

// The file of the font family a language needs ("VL PGothic"), "" when the system has none of
// that family (fontconfig's nearest match of another family does not count). In the browser the
// page fetches such a font when it is first asked for ("/fonts/VLPGothic.ttf"): "" until it is in.
std::string findFamilyFont(const std::string& family);
// Whether a family's font can still arrive after a first "" (the browser's fetch).
bool familyFontsArriveLate();

}  // namespace sb
