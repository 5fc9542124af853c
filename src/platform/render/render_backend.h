#pragma once
// RenderBackend: the renderer's table of operations. Two implementations: GlBackend (OpenGL 3.3
// core through libepoxy, in a Window) and NullBackend (headless: draws nothing, counts nothing).
// The RenderModule picks one at start-up; components never see which.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/path/mesh_data.h"
#include "platform/render/render_frame.h"

namespace sb {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  // False for the null backend: the module then skips gathering frames altogether.
  virtual bool drawsFrames() const = 0;
  // Uploads a mesh and returns its id (never 0 for a real backend; 0 when nothing was uploaded).
  virtual MeshId createMesh(const MeshData& mesh) = 0;
  // Frees an uploaded mesh; unknown ids are ignored.
  virtual void destroyMesh(MeshId id) = 0;
  // Size of the surface drawn to, in pixels, and pixels per window pixel.
  virtual void surfaceSize(int& width, int& height, float& uiScale) const = 0;
  // Draws the frame into the back buffer; adds what it issued to `stats`.
  virtual void draw(const RenderFrame& frame, RenderStats& stats) = 0;
  // Shows the back buffer (swaps).
  virtual void present() = 0;
  // Reads the back buffer as top-down RGB rows; false with a reason in `error`.
  virtual bool readPixels(int& width, int& height, std::vector<uint8_t>& rgb,
                          std::string& error) = 0;
};

// The headless twin: every call answers a harmless value.
class NullBackend final : public RenderBackend {
 public:
  bool drawsFrames() const override { return false; }
  MeshId createMesh(const MeshData&) override { return 0; }
  void destroyMesh(MeshId) override {}
  void surfaceSize(int& width, int& height, float& uiScale) const override {
    width = 1280;
    height = 720;
    uiScale = 1.0f;
  }
  void draw(const RenderFrame&, RenderStats&) override {}
  void present() override {}
  bool readPixels(int&, int&, std::vector<uint8_t>&, std::string& error) override {
    error = "no picture to read: the renderer runs headless (no window)";
    return false;
  }
};

}  // namespace sb
