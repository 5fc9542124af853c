// TextMeasurer: SDL_ttf for the sizes, findSystemFonts (font_search.h) for the face. The only UI
// file that sees SDL_ttf.
#include "platform/ui/text_measurer.h"

#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/ui/font_search.h"

namespace sb {

namespace {

bool isFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Code points in UTF-8 text (continuation bytes are not counted).
size_t codePoints(std::string_view text) {
  // A continuation byte has 10 as its top bits: "é" is C3 A9, and only C3 is counted, giving 1.
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

TextMeasurer::TextMeasurer(std::string fontOverride, Log* log)
    : log_(log), fontOverride_(std::move(fontOverride)) {
  // SDL_ttf counts its inits, so every measurer (and the renderer) may hold one.
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) {
    note(std::string("ui: SDL_ttf failed to start (") + TTF_GetError() +
         "); text sizes are approximate");
    return;
  }
  findFonts(fontOverride_);
}

// Pointers handed out earlier by font() are dead after this, so a caller must ask again. Raising
// the counter makes cached measurements, such as Text's, stale.
void TextMeasurer::closeFaces() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(static_cast<TTF_Font*>(f));
  fonts_.clear();
  ++faceChanges_;
}

bool TextMeasurer::familyReady(const std::string& family) {
  // A found file is remembered for good. An empty result is remembered too, except where fonts
  // arrive late: there each call searches again.
  auto found = familyFiles_.find(family);
  if (found == familyFiles_.end() || (found->second.empty() && familyFontsArriveLate()))
    found = familyFiles_.insert_or_assign(family, findFamilyFont(family)).first;
  return !found->second.empty();
}

void TextMeasurer::useFamily(const std::string& family) {
  // Without SDL_ttf no face can be opened, so the request is dropped and the approximation stays
  // in use.
  if (family == family_ || !ttfReady_) return;
  if (family.empty()) {
    closeFaces();
    family_.clear();
    // Reset first because findFonts only ever sets this flag to true; a family's synthetic bold
    // would otherwise stick to a real bold file.
    boldIsSynthetic_ = false;
    findFonts(fontOverride_);
    return;
  }
  // Called for its effect: it fills the family's entry in familyFiles_, which the next line reads.
  familyReady(family);
  const std::string path = familyFiles_[family];
  std::string why = "not installed";
  if (path.empty() || !opens(path, why)) {
    note("ui: the font \"" + family + "\" " +
         (path.empty() ? why : "cannot be used (" + why + ")") +
         "; its language's texts may show gaps");
    return;
  }
  // Open faces are keyed by size and weight only, not by file, so the old ones must go before the
  // paths change or font() would keep returning them. This happens only after the new file has
  // proved usable, which leaves the current face untouched on failure.
  closeFaces();
  family_ = family;
  regularPath_ = boldPath_ = path;
  boldIsSynthetic_ = true;
}

// Whether `path` holds a face SDL_ttf can open and measure with; else `why` says what failed.
bool TextMeasurer::opens(const std::string& path, std::string& why) const {
  if (!isFile(path)) {
    why = "not found";
    return false;
  }
  // The trial opens at 16 px and measures two letters, so a file that opens but gives no glyph
  // sizes is rejected as well.
  TTF_Font* f = TTF_OpenFont(path.c_str(), 16);
  int w = 0, h = 0;
  const bool ok = f && TTF_SizeUTF8(f, "Ag", &w, &h) == 0 && w > 0 && h > 0;
  why = ok ? "" : (f ? "its glyphs cannot be read" : TTF_GetError());
  if (f) TTF_CloseFont(f);
  return ok;
}

// Faces are closed before TTF_Quit, since they may not outlive the library's last init.
TextMeasurer::~TextMeasurer() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(static_cast<TTF_Font*>(f));
  if (ttfReady_) TTF_Quit();
}

// Tries the override, else SB_FONT, then the system's fonts. An override that fails goes straight
// to the system search; SB_FONT is read only when no override is given. If no regular face opens,
// both paths end up empty, which is what approximate() tests.
void TextMeasurer::findFonts(const std::string& fontOverride) {
  std::string chosen = fontOverride;
  const char* how = "setting";
  if (chosen.empty()) {
    if (const char* env = std::getenv("SB_FONT"); env && *env) {
      chosen = env;
      how = "SB_FONT";
    }
  }
  std::string why;
  if (!chosen.empty()) {
    if (opens(chosen, why)) {
      // One file given: it is both faces; bold is synthesised.
      regularPath_ = boldPath_ = chosen;
      boldIsSynthetic_ = true;
      return;
    }
    note(std::string("ui: font from ") + how + " \"" + chosen + "\" " +
         (why == "not found" ? "not found" : "cannot be used (" + why + ")") +
         "; using DejaVu Sans instead");
  }
  FontFiles found = findSystemFonts();
  regularPath_ = std::move(found.regular);
  boldPath_ = std::move(found.bold);
  if (!opens(regularPath_, why)) {
    if (!regularPath_.empty())
      note("ui: the font \"" + regularPath_ + "\" cannot be used (" + why + ")");
    regularPath_.clear();
    boldPath_.clear();
    return;
  }
  // A missing or unusable bold file borrows the regular one, and font() then applies the bold
  // style to it.
  if (!opens(boldPath_, why)) {
    boldPath_ = regularPath_;
    boldIsSynthetic_ = true;
  }
}

void* TextMeasurer::font(int pixelSize, bool bold) {
  if (!ttfReady_) return nullptr;
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(fontPath(bold).c_str(), pixelSize);
  if (!f) {
    note("ui: cannot open font \"" + fontPath(bold) + "\": " + TTF_GetError());
  } else if (bold && boldIsSynthetic_) {
    TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  }
  // A failed open is stored as null too, so it is noted once per size and weight and not retried
  // until closeFaces empties the map.
  fonts_[key] = f;
  return f;
}

glm::vec2 TextMeasurer::measure(std::string_view text, float pixelSize, bool bold) {
  // 15.6 becomes 16, and 0.4 rounds to 0 and is raised to 1.
  int px = static_cast<int>(std::lround(pixelSize));
  if (px < 1) px = 1;
  if (!approximate()) {
    if (auto* f = static_cast<TTF_Font*>(font(px, bold))) {
      if (text.empty()) return {0.0f, static_cast<float>(TTF_FontHeight(f))};
      scratch_.assign(text.data(), text.size());
      int w = 0, h = 0;
      if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) == 0)
        return {static_cast<float>(w), static_cast<float>(h)};
    }
  }
  // Reached when there is no font, when this size would not open, or when SDL_ttf could not
  // measure the string; the note appears once per measurer.
  if (!warnedApproximate_) {
    warnedApproximate_ = true;
    note("ui: no usable font (set SB_FONT to a .ttf file); text sizes are approximate");
  }
  return approximateSize(text, static_cast<float>(px), bold);
}

glm::vec2 TextMeasurer::approximateSize(std::string_view text, float pixelSize, bool bold) const {
  // DejaVu Sans averages about 0.55 em per glyph in mixed text; its bold face about 0.62 em.
  float advance = (bold ? 0.62f : 0.55f) * pixelSize;
  // Two regular letters at 20 px: the advance is 0.55 * 20 = 11, so 22 wide, and 1.17 * 20 = 23.4
  // rounds up to 24 tall.
  return {advance * static_cast<float>(codePoints(text)), std::ceil(1.17f * pixelSize)};
}

void TextMeasurer::note(const std::string& line) {
  if (log_) log_->write(line);
}

}  // namespace sb
