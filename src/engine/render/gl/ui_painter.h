#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/draw_list.h"
#include "engine/render/gl/shader_program.h"

namespace engine {

class FontTextures;

// Draws a draw list's UI layer: its batches of quads as they come, and each label's glyphs from
// buffers kept on the GPU while the label keeps them, placed by the draw's matrix. Needs a current
// OpenGL 3.3 context.
class UiPainter {
 public:
  explicit UiPainter(const std::string& shaderDir);
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // Draws over what is drawn, without depth; glyphs read their faces from `fonts`.
  void Draw(const DrawList::UiLayer& layer, const FontTextures& fonts);

 private:
  // A label's glyphs as uploaded: remade when they are laid out again.
  struct Run {
    unsigned vao = 0, vbo = 0;
    uint64_t layout = 0;
    int vertices = 0;
    long lastUsed = 0;
  };
  const Run& Upload(const DrawList::GlyphRun& glyphs);
  void ForgetUnused();

  std::unique_ptr<ShaderProgram> shader_;
  ShaderProgram::Uniform fontUniform_, modelUniform_, alphaUniform_, projectionUniform_;
  unsigned vao_ = 0, vbo_ = 0;
  std::unordered_map<uint64_t, Run> runs_;  // by glyph run id
  long draws_ = 0;
};

}  // namespace engine
