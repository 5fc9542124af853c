#include "platform/render/surface.h"

#include <algorithm>
#include <array>

namespace sb {

namespace {

// In the order of their ids (1 up); the mesh shader's detail() switches on the same numbers.
constexpr std::array<const char*, 13> kSurfaces = {
    "grass", "ballast", "wood",  "asphalt", "brick", "concrete", "roof",
    "bark",  "leaves",  "panel", "glass",   "water", "windows"};

}  // namespace

int surfaceId(const std::string& name) {
  if (name.empty()) return 0;
  for (size_t i = 0; i < kSurfaces.size(); ++i)
    if (name == kSurfaces[i]) return static_cast<int>(i) + 1;
  return 0;
}

glm::vec4 surfaceMaterial(float roughness, bool metallic, const std::string& surface) {
  return {std::clamp(roughness, 0.0f, 1.0f), metallic ? 1.0f : 0.0f,
          static_cast<float>(surfaceId(surface)), kNoFloor};
}

}  // namespace sb
