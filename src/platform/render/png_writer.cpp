/*
 * Checks the picture's size and hands it to stb_image_write, whose implementation is compiled here
 * with static linkage, so its functions stay private to this source.
 */
#include "platform/render/png_writer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace sb {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error) {
  // Widening before multiplying avoids int overflow; the exact match keeps the encoder within the
  // buffer.
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    error = "cannot write " + path + ": the picture is empty or its size does not match";
    return false;
  }
  // Rows are tightly packed, so the stride is width * 3.
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    error = "cannot write " + path + ": the file could not be created";
    return false;
  }
  return true;
}

}  // namespace sb
