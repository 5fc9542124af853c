#pragma once
// Surfaces: a material's surface as the mesh shader reads it, one vec4 per draw or per vertex of
// a static batch: roughness (0 mirror-like .. 1 matte), metallic (0 or 1), the detail pattern's id
// and the world height of the floor the object stands on (its lowest point): the shader darkens
// the metre or so above it, where the object meets what it stands on (ambient occlusion);
// kNoFloor for none. The pattern names are MeshRenderer's `surface` values; the shader draws them
// (surface_detail.cpp).

#include <string>

#include <glm/vec4.hpp>

namespace sb {

inline constexpr float kNoFloor = -1e4f;

// The pattern id of a surface name: 0 for "" and for a name the shader has no pattern for.
int surfaceId(const std::string& name);

// The vec4 the shader reads for a material, without a floor.
glm::vec4 surfaceMaterial(float roughness, bool metallic, const std::string& surface);

}  // namespace sb
