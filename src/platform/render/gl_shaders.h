#pragma once
// The renderer's GLSL programs. Written once for OpenGL 3.3 core and OpenGL ES 3.0: each source is
// a body behind a prelude, "#version 330 core" on the desktop, "#version 300 es" with precision
// qualifiers on phones (build with SB_GLES). The bodies use only what both accept: in/out,
// layout(location) attributes and outputs, texture(), texelFetch(), textureSize(), gl_VertexID,
// gl_FragCoord, fwidth.

#include <string>

namespace sb::gl {

// The prelude of this build followed by `body`.
std::string shaderSource(const char* body);

// The mesh programs. Medium and High: kMeshVertex, and kMeshFragmentHead, kMeshLight,
// kSurfaceDetail and kMeshFragment one after the other. Low: "#define SB_VERTEX_LIT" with
// kMeshLight and kMeshVertex, and kMeshLight with kMeshFragmentLit; after dark, Low's fragment
// is kMeshNightHead, kMeshLight, kSurfaceDetail and kMeshFragmentLit (the facades' windows).
extern const char* const kMeshVertex;
extern const char* const kMeshFragmentHead;  // inputs and uniforms
extern const char* const kMeshLight;         // the light's uniforms and functions
extern const char* const kSurfaceDetail;     // detail(): the surfaces' patterns
extern const char* const kMeshFragment;
extern const char* const kMeshFragmentLit;  // fogs the corners' light
extern const char* const kMeshNightHead;    // Low's windows after dark: the define, its uniforms
extern const char* const kDepthFragment;    // the shadow map's
extern const char* const kPostFragment;     // the scene onto the window (behind kSkyVertex)
extern const char* const kSkyVertex;        // a full-screen triangle from gl_VertexID
extern const char* const kSkyFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kShadeFragment;  // darkens by the shadow kept in alpha, alpha to 1
extern const char* const kGlowFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace sb::gl
