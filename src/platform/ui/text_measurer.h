#pragma once
// TextMeasurer: how wide and tall a line of text is in a given face and pixel size, measured with
// SDL_ttf from the UI font. Needs no window and no video subsystem, so headless layout measures
// exactly what a windowed run would draw.
//
// The font: an explicit path (a setting), else the SB_FONT environment variable, else fontconfig's
// match for "DejaVu Sans" (regular and bold; the browser build bundles them). A file that cannot be
// used (missing, empty, truncated, not a font) is said in one line, and the next in that order is
// tried. When none can be opened, measuring falls back to an approximation (average glyph widths)
// and says so once in the log.
//
// Cost: the font search (fontconfig reads its whole configuration, about 5 ms); then one TTF_Font
// per (pixel size, face), opened on first use (about 1 ms each) and kept; a measurement is a
// TTF_SizeUTF8 call. Callers cache results (Text does). Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec2.hpp>

namespace sb {

class Log;

class TextMeasurer {
 public:
  // `fontOverride`: a font file to use instead of the SB_FONT / fontconfig search ("" = search).
  // `log` (may be null) receives the one-line notes about the font; it must outlive this object.
  explicit TextMeasurer(std::string fontOverride = "", Log* log = nullptr);
  ~TextMeasurer();
  TextMeasurer(const TextMeasurer&) = delete;
  TextMeasurer& operator=(const TextMeasurer&) = delete;

  // Width and height in pixels of one line of UTF-8 `text` at `pixelSize` (rounded to whole
  // pixels, at least 1). An empty string is 0 wide and one line tall.
  glm::vec2 measure(std::string_view text, float pixelSize, bool bold);

  // Measures (and has the renderer draw) in a face of `family` from now on, a language's own font
  // (regular, bold synthesised); "" goes back to the UI's font. A family the system lacks is said
  // in one line and the current face stays. The faces opened before are closed.
  void useFamily(const std::string& family);
  // Whether the font of `family` is at hand (found once and remembered; where fonts arrive late,
  // looked for again at each call until it is there, its first call asking for it).
  bool familyReady(const std::string& family);
  // Counts the changes of face, for caches of measurements.
  uint32_t faceChanges() const { return faceChanges_; }

  // The font file for the face, "" when no font was found (measurements are approximate then).
  const std::string& fontPath(bool bold) const { return bold ? boldPath_ : regularPath_; }
  bool approximate() const { return regularPath_.empty(); }

  // The open face (a TTF_Font*, bold synthesised where there is no bold file) at `pixelSize`, or
  // null; kept while the measurer lives. The renderer draws text with it, so that text is drawn
  // in the face it was measured in and no face is opened twice.
  void* font(int pixelSize, bool bold);

 private:
  void findFonts(const std::string& fontOverride);
  bool opens(const std::string& path, std::string& why) const;
  glm::vec2 approximateSize(std::string_view text, float pixelSize, bool bold) const;
  void note(const std::string& line);

  void closeFaces();

  Log* log_;
  std::string fontOverride_;
  std::string family_;  // the language's family in use, "" for the UI's font
  uint32_t faceChanges_ = 0;
  std::map<std::string, std::string> familyFiles_;  // family -> file, "" when not found
  std::string regularPath_;
  std::string boldPath_;
  bool boldIsSynthetic_ = false;  // no bold file: the regular face with TTF_STYLE_BOLD
  bool ttfReady_ = false;
  bool warnedApproximate_ = false;
  std::map<std::pair<int, bool>, void*> fonts_;
  std::string scratch_;  // NUL-terminated copy of the text for TTF_SizeUTF8
};

}  // namespace sb
