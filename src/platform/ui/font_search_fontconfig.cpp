// The desktop's fonts: fontconfig's best match for DejaVu Sans (or any sans-serif).

#include <fontconfig/fontconfig.h>

#include <filesystem>

#include "platform/ui/font_search.h"

namespace sb {

namespace {

// fontconfig's best file for `pattern` ("DejaVu Sans:bold") in `config`, "" when none; with
// `family`, only a face of that family counts.
std::string matchFont(FcConfig* config, const char* pattern, const char* family = nullptr) {
  if (!config) return {};
  std::string path;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return {};
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pat, &result);
  if (match) {
    FcChar8* file = nullptr;
    // A family has a name in each language it names itself in ("VL PGothic", "VL Pゴシック"),
    // listed in the order of the system's locale: any of them counts.
    bool same = !family;
    FcChar8* found = nullptr;
    for (int i = 0; !same && FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch; ++i)
      same = found && FcStrCmpIgnoreCase(found, reinterpret_cast<const FcChar8*>(family)) == 0;
    if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return path;
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string findFamilyFont(const std::string& family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  std::string path = matchFont(config, family.c_str(), family.c_str());
  if (config) FcConfigDestroy(config);
  return isFile(path) ? path : std::string();
}

bool familyFontsArriveLate() {
  return false;
}

FontFiles findSystemFonts() {
  // A configuration of our own, released at once: nothing of fontconfig stays alive.
  FcConfig* config = FcInitLoadConfigAndFonts();
  FontFiles files;
  files.regular = matchFont(config, "DejaVu Sans");
  if (!isFile(files.regular)) files.regular = matchFont(config, "sans-serif");
  if (isFile(files.regular)) files.bold = matchFont(config, "DejaVu Sans:bold");
  if (config) FcConfigDestroy(config);
  return files;
}

}  // namespace sb
