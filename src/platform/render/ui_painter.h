#pragma once
// UiPainter: draws the UI's draw list (rounded rectangles and text runs, in window pixels) over
// the 3D frame in one pass, in list order. Text is rasterised with SDL_ttf once per (string,
// pixel size, face) into a glyph atlas (one R8 texture shared by every run) and tinted by the
// item's colour, so the whole UI is usually a single draw call. Runs unused for a while are
// forgotten when the atlas fills. The faces are the UI's (its TextMeasurer, handed in with each
// frame); only a list drawn without them makes the painter search for fonts itself, on its first
// text. Backend-internal: needs the GL context current.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/gl_program.h"
#include "platform/render/render_frame.h"

namespace sb {

class TextMeasurer;
class UIDrawList;

class UiPainter {
 public:
  UiPainter();
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // Builds the program and the atlas; false with `error`.
  bool init(std::string& error);
  // Draws `list` into a viewport of width × height pixels; `scale` is pixels per window pixel.
  // Text is drawn in the faces of `fonts` (the UI's measurer, used during this call only), or in
  // the painter's own when it is null.
  void draw(const UIDrawList& list, TextMeasurer* fonts, int width, int height, float scale,
            RenderStats& stats);

 private:
  struct Run {
    int x = 0, y = 0, w = 0, h = 0;  // in the atlas, pixels
    uint64_t lastUsed = 0;
  };
  const Run* run(const std::string& text, int pixelSize, bool bold, RenderStats& stats);
  bool place(int w, int h, int& x, int& y);
  void resetAtlas();
  void flush(RenderStats& stats);

  gl::Program program_;
  GLint uViewport_ = -1, uAtlas_ = -1;
  GLuint vao_ = 0, vbo_ = 0, atlas_ = 0;
  static constexpr int kAtlasSize = 1024;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::unordered_map<std::string, Run> runs_;
  std::string key_;
  TextMeasurer* faces_ = nullptr;         // during draw(): whose faces runs are rasterised in
  std::unique_ptr<TextMeasurer> own_;     // when a list comes without the UI's
  std::string atlasRegular_, atlasBold_;  // the font files the runs in the atlas were drawn from
  uint64_t frame_ = 0;
  std::vector<float> vertices_;
  std::vector<uint8_t> scratch_;
};

}  // namespace sb
