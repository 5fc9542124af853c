#pragma once
// PNG files of screenshots.

#include <cstdint>
#include <string>
#include <vector>

namespace sb {

// Writes top-down RGB rows (width × height × 3 bytes) as a PNG at `path`; false with a one-line
// `error` naming the file when it cannot be written or the sizes do not match.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error);

}  // namespace sb
