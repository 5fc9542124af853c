#pragma once
// UiPainter: draws the UI's draw list (rounded rectangles and text runs, in window pixels) over
// the 3D frame in one pass, in list order. Text is rasterised with SDL_ttf once per (string,
// pixel size, face) into a glyph atlas (one R8 texture shared by every run) and tinted by the
// item's colour, so the whole UI is usually a single draw call. Runs unused for a while are
// forgotten when the atlas fills. Backend-internal: needs the GL context current.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/gl_program.h"
#include "platform/render/render_frame.h"

namespace sb {

class UIDrawList;

class UiPainter {
 public:
  UiPainter() = default;
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // Builds the program and the atlas; false with `error`.
  bool init(std::string& error);
  // Draws `list` into a viewport of width × height pixels; `scale` is pixels per window pixel.
  void draw(const UIDrawList& list, int width, int height, float scale, RenderStats& stats);
  // Uses these font files from now on (the UI's choice); empty strings keep the painter's own.
  void setFonts(const std::string& regular, const std::string& bold);

 private:
  struct Run {
    int x = 0, y = 0, w = 0, h = 0;  // in the atlas, pixels
    uint64_t lastUsed = 0;
  };
  const Run* run(const std::string& text, int pixelSize, bool bold, RenderStats& stats);
  bool place(int w, int h, int& x, int& y);
  void resetAtlas();
  void* font(int pixelSize, bool bold);
  void flush(RenderStats& stats);

  gl::Program program_;
  GLint uViewport_ = -1, uAtlas_ = -1;
  GLuint vao_ = 0, vbo_ = 0, atlas_ = 0;
  static constexpr int kAtlasSize = 1024;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::unordered_map<std::string, Run> runs_;
  std::string key_;
  std::map<std::pair<int, bool>, void*> fonts_;  // TTF_Font* per size and face
  std::string regularPath_, boldPath_;
  bool ttfReady_ = false;
  uint64_t frame_ = 0;
  std::vector<float> vertices_;
  std::vector<uint8_t> scratch_;
};

}  // namespace sb
