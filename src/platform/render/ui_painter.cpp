/*
 * Turns a UI draw list into one stream of textured quads, rectangles and text alike, and draws it
 * in list order. init() must succeed before draw(), which binds the program, texture and vertex
 * array that run() and flush() rely on. For a text item, run() finds its picture in the atlas or
 * rasterises and uploads it to a spot chosen by place(). Queued quads hold atlas coordinates, so
 * the atlas may be emptied only once they are drawn or while none are queued.
 */
#include "platform/render/ui_painter.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/render/gl_shaders.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/ui_draw_list.h"

namespace sb {

namespace {

// Must equal the row written by pushVertex() and the sum of `sizes` in init(): 2+2+4+4+4+3 = 19
// floats, a stride of 76 bytes.
constexpr int kFloatsPerVertex = 19;  // position 2, local 2, shape 4, fill 4, outline 4, uv+mode 3

// `u` and `w` are the atlas coordinates, as `v` is taken by the vector. `mode` is 0 for rectangles
// and 1 for text, which lets both kinds share one draw call.
void pushVertex(std::vector<float>& v, float x, float y, float lx, float ly, const float* shape,
                glm::vec4 fill, glm::vec4 outline, float u, float w, float mode) {
  const float row[kFloatsPerVertex] = {x,         y,        lx,        ly,        shape[0],
                                       shape[1],  shape[2], shape[3],  fill.x,    fill.y,
                                       fill.z,    fill.w,   outline.x, outline.y, outline.z,
                                       outline.w, u,        w,         mode};
  v.insert(v.end(), row, row + kFloatsPerVertex);
}

// Two triangles over x0..x1, y0..y1 (window pixels) with matching local and atlas coordinates.
void pushQuad(std::vector<float>& v, float x0, float y0, float x1, float y1, glm::vec2 centre,
              const float* shape, glm::vec4 fill, glm::vec4 outline, glm::vec4 uv, float mode) {
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  // `uv` holds left, top, right, bottom, so the corners take their atlas coordinates in the same
  // order as their positions.
  const float us[4] = {uv.x, uv.z, uv.z, uv.x}, ws[4] = {uv.y, uv.y, uv.w, uv.w};
  // Both triangles share the diagonal from corner 0 to corner 2. There is no index buffer, so a
  // quad costs six full vertices.
  for (int i : {0, 1, 2, 0, 2, 3})
    pushVertex(v, xs[i], ys[i], xs[i] - centre.x, ys[i] - centre.y, shape, fill, outline, us[i],
               ws[i], mode);
}

}  // namespace

UiPainter::UiPainter() = default;

// Names stay 0 until init() creates them, so a painter whose init() failed deletes nothing here.
// The GL context must still be current.
UiPainter::~UiPainter() {
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiPainter::init(std::string& error) {
  if (!program_.build(gl::kUiVertex, gl::kUiFragment, error)) return false;
  uViewport_ = program_.uniform("u_viewport");
  uAtlas_ = program_.uniform("u_atlas");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const int sizes[6] = {2, 2, 4, 4, 4, 3};
  size_t offset = 0;
  for (GLuint i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(i);
    // Records the buffer bound at this moment in the vertex array, so vbo_ has to be bound first.
    // The offsets come out as 0, 2, 4, 8, 12 and 16 floats.
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                          reinterpret_cast<const void*>(offset * sizeof(float)));
    offset += static_cast<size_t>(sizes[i]);
  }
  glBindVertexArray(0);
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Allocates one byte per texel and leaves the contents undefined; run() fills each region before
  // a quad refers to it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // No font search here: the UI's measurer has the faces, and the painter uses those, so that a
  // windowed start searches once and opens each face once.
  return true;
}

// Forgets the bookkeeping only: the texture keeps its old pixels until new runs overwrite them.
// Every Run pointer handed out before is invalid afterwards.
void UiPainter::resetAtlas() {
  runs_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
}

// Shelf packing: left to right along a shelf, a new shelf when the row is full.
bool UiPainter::place(int w, int h, int& x, int& y) {
  // Refuses what even an empty atlas would not take: the largest run is 1022 pixels each way.
  if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
  // One texel is left between neighbours so that linear filtering does not mix them. With shelfX_
  // at 1000, a run 30 wide gives 1031 > 1024, so below a shelf 20 high the next one starts at x 0,
  // y 21.
  if (shelfX_ + w + 1 > kAtlasSize) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = shelfH_ = 0;
  }
  // The shelf may already have moved down when this fails; run() answers a failure by resetting
  // the atlas, which clears that too.
  if (shelfY_ + h + 1 > kAtlasSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

// Returns null when there is no face, rasterising fails or the run cannot fit, and draw() then
// skips the item. Failures are not remembered, so they are tried again next time. The pointer
// holds until the next resetAtlas().
const UiPainter::Run* UiPainter::run(const std::string& text, int pixelSize, bool bold,
                                     RenderStats& stats) {
  key_.assign(text);
  // Keeps the text apart from the size digits: without a separator "A1" at size 2 and "A" at size
  // 12 would share a key.
  key_.push_back('\x1f');
  key_.append(std::to_string(pixelSize));
  key_.push_back(bold ? 'b' : 'r');
  auto it = runs_.find(key_);
  if (it != runs_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  auto* f = faces_ ? static_cast<TTF_Font*>(faces_->font(pixelSize, bold)) : nullptr;
  if (!f) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  // Gives a known 32-bit layout with alpha in the top byte, which is where the blended white text
  // carries its coverage.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return nullptr;
  Run r;
  r.w = argb->w;
  r.h = argb->h;
  r.lastUsed = frame_;
  bool placed = place(r.w, r.h, r.x, r.y);
  if (!placed) {
    // Full: draw what is queued, then start again with only what is still needed (runs
    // re-rasterise on demand).
    flush(stats);
    // Has to follow the flush: queued quads still refer to the old pixels, which the upload below
    // may overwrite.
    resetAtlas();
    placed = place(r.w, r.h, r.x, r.y);
  }
  if (placed) {
    scratch_.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
    for (int row = 0; row < r.h; ++row) {
      // Steps by pitch, not by width, since a surface's rows may be padded.
      const auto* px = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                         row * argb->pitch);
      for (int col = 0; col < r.w; ++col)
        scratch_[static_cast<size_t>(row * r.w + col)] = static_cast<uint8_t>(px[col] >> 24);
    }
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Rows in scratch_ are packed bytes, and GL's default alignment of 4 would skew any run whose
    // width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, GL_RED, GL_UNSIGNED_BYTE,
                    scratch_.data());
  }
  // Freed before the check below, so that both outcomes release it.
  SDL_FreeSurface(argb);
  if (!placed) return nullptr;
  return &runs_.emplace(key_, r).first->second;
}

void UiPainter::flush(RenderStats& stats) {
  if (vertices_.empty()) return;
  // The array buffer binding is not part of the vertex array's state, so glBufferData needs it
  // bound here.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Respecifies the whole store each time, so a second flush in one frame does not disturb the
  // data of the first.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
               vertices_.data(), GL_STREAM_DRAW);
  const auto count = static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex);
  glDrawArrays(GL_TRIANGLES, 0, count);
  ++stats.drawCalls;
  stats.triangles += static_cast<uint64_t>(count / 3);
  vertices_.clear();
}

void UiPainter::draw(const UIDrawList& list, TextMeasurer* fonts, int width, int height,
                     float scale, RenderStats& stats) {
  if (list.empty()) return;
  ++frame_;
  faces_ = fonts;
  if (!faces_ && std::any_of(list.begin(), list.end(), [](const UIDrawItem& i) {
        return i.kind == UIDrawItem::Kind::Text;
      })) {
    // The UI's search (SB_FONT, then fontconfig), done once.
    if (!own_) own_ = std::make_unique<TextMeasurer>();
    faces_ = own_.get();
  }
  // Runs drawn from other font files are no longer the right pictures.
  if (faces_ &&
      (faces_->fontPath(false) != atlasRegular_ || faces_->fontPath(true) != atlasBold_)) {
    atlasRegular_ = faces_->fontPath(false);
    atlasBold_ = faces_->fontPath(true);
    // Needs no flush first: every draw() that queues quads ends with one, so none are waiting
    // here.
    resetAtlas();
  }
  program_.use();
  glUniform2f(uViewport_, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(uAtlas_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glBindVertexArray(vao_);
  const float inv = 1.0f / kAtlasSize;
  for (const UIDrawItem& it : list) {
    const float x0 = it.x * scale, y0 = it.y * scale;
    const float w = it.w * scale, h = it.h * scale;
    if (it.kind == UIDrawItem::Kind::Rect) {
      // Half extents, corner radius and outline width in pixels: a 100 by 40 item with radius 6 at
      // scale 2 gives 100, 40 and 12 for the first three.
      const float shape[4] = {0.5f * w, 0.5f * h, it.radius * scale, it.outlineWidth * scale};
      // One pixel of margin for the anti-aliased edge.
      pushQuad(vertices_, x0 - 1, y0 - 1, x0 + w + 1, y0 + h + 1, {x0 + 0.5f * w, y0 + 0.5f * h},
               shape, it.color, it.outlineColor, glm::vec4(0.0f), 0.0f);
      continue;
    }
    // Checked before run(), so that text which would not show takes no atlas space.
    if (it.text.empty() || it.color.w <= 0.0f) continue;
    // Rounded to whole pixels because the size is part of the atlas key, and at least 1: 13 at
    // scale 1.5 is 19.5 and becomes 20.
    const int px = std::max(1, static_cast<int>(std::lround(it.fontSize * scale)));
    // May flush midway through the list. Order still holds, since only earlier items are queued at
    // this point.
    const Run* r = run(it.text, px, it.bold, stats);
    if (!r) continue;
    float tx = x0;
    if (it.align == TextAlign::Center) tx = x0 + 0.5f * (w - r->w);
    if (it.align == TextAlign::Right) tx = x0 + w - r->w;
    // Whole pixels keep atlas texels lined up with the screen's, so text stays sharp. A run 41
    // wide centred in a box 100 wide at x 10 lands on 39.5 and moves to 40.
    tx = std::round(tx);
    // Centres vertically without clipping: a run taller than its box sticks out equally above and
    // below, to within rounding.
    const float ty = std::round(y0 + 0.5f * (h - r->h));
    const float shape[4] = {0, 0, 0, 0};
    // Drawn at the run's own size, one texel per pixel. Atlas pixels become 0..1 coordinates: a
    // run at x 256, 64 wide, spans 0.25 to 0.3125.
    pushQuad(vertices_, tx, ty, tx + r->w, ty + r->h, {tx, ty}, shape, it.color, glm::vec4(0.0f),
             {r->x * inv, r->y * inv, (r->x + r->w) * inv, (r->y + r->h) * inv}, 1.0f);
  }
  flush(stats);
  glBindVertexArray(0);
  // The caller's measurer is only borrowed for this call, so no pointer to it is kept.
  faces_ = nullptr;
}

}  // namespace sb
