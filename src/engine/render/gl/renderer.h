#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/draw_list.h"
#include "engine/render/draw_list_builder.h"
#include "engine/render/gl/font_textures.h"
#include "engine/render/gl/gpu_mesh.h"
#include "engine/render/gl/shader_program.h"

namespace engine {

class Scene;
class UiPainter;

// Draws a scene after its frame: the draw list its builder makes of it is uploaded and drawn,
// section by section in the list's order. Needs a current OpenGL 3.3 context.
class Renderer {
 public:
  // Samples per pixel chosen for the driver: 4 on graphics hardware, none on a software
  // rasteriser, which pays for multisampling on the CPU.
  static constexpr int kDriverSamples = -1;

  // `assetDir` holds shaders/; throws ShaderError or std::runtime_error (font) when one is bad.
  // The scene is drawn with `samples` per pixel when the driver can (0 or 1: not multisampled);
  // without it, it is drawn straight to the window as before.
  Renderer(const std::string& assetDir, const std::string& fontFile, int samples = kDriverSamples);
  // True when the current context is drawn by the CPU (Mesa's llvmpipe, softpipe, swrast).
  static bool SoftwareDriver();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws into the default framebuffer of `size` drawable pixels.
  void Render(const Scene& scene, glm::ivec2 size) { Render(scene, size, size); }
  // Draws into `size` pixels a screen laid out at `layout` (the size the game sees), scaled.
  void Render(const Scene& scene, glm::ivec2 size, glm::ivec2 layout);
  // Draws a list into the default framebuffer of the list's size.
  void Draw(const DrawList& list);
  // The default framebuffer's last frame as RGBA rows, top row first (as image files want).
  std::vector<uint8_t> ReadPixels(glm::ivec2 size) const;
  // Samples per pixel of the scene's drawing: 1 once multisampling proved unavailable.
  int samples() const { return samples_; }
  // Font faces rasterised while drawing because none was ready: each made its frame slow.
  int FontFacesBakedInPlace() const;
  // Font faces kept made (textures), at most FontAtlas::kMaxFaces beyond those of this frame.
  std::size_t FontFacesMade() const;

 private:
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
  };
  void EnsureTargets(glm::ivec2 size, int count);
  void FreeTargets();
  // The multisampled image the scene is drawn into; false (and no more tries) when the driver
  // cannot make one.
  bool EnsureMultisample(glm::ivec2 size);
  void FreeMultisample();
  const GpuMesh& Mesh(MeshKind kind);
  // Draws sprites (camera-facing or lying flat) in one call.
  void DrawSprites(const std::vector<DrawList::SpriteVertex>& sprites, const glm::mat4& viewProj);
  void DrawMeshes(const DrawList& list);
  // The camera's passes, each reading the last image; the last one writes to the window.
  void DrawPasses(const DrawList& list);

  // The uniforms of the lit mesh and liquid programs, found once.
  struct MeshUniforms {
    ShaderProgram::Uniform viewProj, cameraPos, lightDir, lightColor, ambient, model, normalMatrix,
        color, shading, flash, surfaceY, surfaceSlope;
    explicit MeshUniforms(ShaderProgram& p);
  };
  std::unique_ptr<ShaderProgram> mesh_, liquidShader_, ripple_, particle_, sky_;
  std::unique_ptr<UiPainter> ui_;
  std::array<std::unique_ptr<GpuMesh>, 9> meshes_;  // one per MeshKind
  std::unique_ptr<GpuMesh> liquid_;
  std::array<Target, 2> targets_;
  glm::ivec2 targetSize_{0};
  int targetCount_ = 0;
  int samples_ = 1;
  int asked_ = 1;          // samples per pixel asked for, before the driver's limit
  bool desktopGl_ = true;  // else OpenGL ES
  Target multisample_;
  glm::ivec2 multisampleSize_{0};
  unsigned emptyVao_ = 0;
  unsigned particleVao_ = 0, particleVbo_ = 0;
  std::unique_ptr<MeshUniforms> meshUniforms_, liquidUniforms_;
  ShaderProgram::Uniform particleViewProj_, skyColor_, rippleImage_, rippleResolution_,
      rippleAmount_, rippleCentre_;
  DrawListBuilder builder_;
  FontTextures fonts_;
};

}  // namespace engine
