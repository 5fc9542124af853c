/*
 * Reaches the window through the world's render module, lets frames run for a new size to take
 * hold, and turns a saved picture back into pixels with a copy of stb_image private to this file.
 */
#include "window_shot.h"

#include "platform/core/world.h"
#include "platform/render/render_module.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace smoke {

bool sizeWindow(sb::App& app, glm::ivec2 size, std::string& error) {
  auto* render = app.world().module<sb::RenderModule>();
  sb::Window* window = render ? render->window() : nullptr;
  if (!window) {
    error = "the game has no window";
    return false;
  }
  window->setSize(size);
  // The size is asked for once and the drawable may follow some frames later; none run when it
  // already fits.
  for (int i = 0; i < 200 && window->drawableSize() != size; ++i) frames(app, 1);
  // The loop also ends on its count, and the 200th frame may still have brought the size, so look
  // again.
  if (window->drawableSize() == size) return true;
  const glm::ivec2 got = window->drawableSize();
  error = "the window stays " + std::to_string(got.x) + "x" + std::to_string(got.y) + ", not " +
          std::to_string(size.x) + "x" + std::to_string(size.y);
  return false;
}

void frames(sb::App& app, int n) {
  for (int i = 0; i < n; ++i) app.world().frame(1.0f / 60.0f);
}

bool drawOnlyPictures(sb::App& app, std::string& error) {
  auto* render = app.world().module<sb::RenderModule>();
  if (!render || !render->window()) {
    error = "the game has no window";
    return false;
  }
  render->setDrawing(false);
  return true;
}

bool readPicture(const std::string& path, Picture& picture) {
  int n = 0;
  // The final 3 makes stb convert to three channels whatever the file holds; n gets the file's own
  // count and goes unused. A 640x360 picture gives 691200 bytes.
  unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &n, 3);
  if (!data) return false;
  picture.rgb.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 3);
  stbi_image_free(data);
  return true;
}

}  // namespace smoke
