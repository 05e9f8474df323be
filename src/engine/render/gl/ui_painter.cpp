#include "engine/render/gl/ui_painter.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "engine/render/gl/font_textures.h"

namespace engine {

namespace {

// Layers drawn without a label's glyphs (about five seconds) before their buffers go.
constexpr long kUnusedDraws = 600;

void SetUpVertexArray(unsigned vao, unsigned vbo) {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const GLsizei stride = sizeof(DrawList::UiVertex);
  const int sizes[6] = {3, 2, 4, 4, 4, 4};
  std::size_t offset = 0;
  for (unsigned i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += static_cast<std::size_t>(sizes[i]);
  }
  glBindVertexArray(0);
}

}  // namespace

UiPainter::UiPainter(const std::string& shaderDir)
    : shader_(std::make_unique<ShaderProgram>(shaderDir, "ui.vert", "ui.frag")),
      fontUniform_(shader_->Find("uFont")),
      modelUniform_(shader_->Find("uModel")),
      alphaUniform_(shader_->Find("uAlpha")),
      projectionUniform_(shader_->Find("uProjection")) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  SetUpVertexArray(vao_, vbo_);
}

UiPainter::~UiPainter() {
  for (auto& [id, run] : runs_) {
    glDeleteBuffers(1, &run.vbo);
    glDeleteVertexArrays(1, &run.vao);
  }
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void UiPainter::Draw(const DrawList::UiLayer& layer, const FontTextures& fonts) {
  if (layer.draws.empty())
    return;
  ++draws_;
  ForgetUnused();
  shader_->Use();
  shader_->Set(fontUniform_, 0);
  shader_->Set(modelUniform_, glm::mat4(1.0f));
  shader_->Set(alphaUniform_, 1.0f);
  shader_->Set(projectionUniform_, layer.projection);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  // World bars float over the bottles; they are read, not hidden behind glass.
  glDisable(GL_DEPTH_TEST);
  for (const DrawList::UiDraw& draw : layer.draws) {
    if (!draw.text) {
      glBindBuffer(GL_ARRAY_BUFFER, vbo_);
      glBufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(draw.count * sizeof(DrawList::UiVertex)),
                   layer.vertices.data() + draw.first, GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(draw.count));
      continue;
    }
    const Run& run = Upload(*draw.text);
    shader_->Set(modelUniform_, draw.model);
    shader_->Set(alphaUniform_, draw.alpha);
    glBindTexture(GL_TEXTURE_2D, fonts.Of(draw.text->face));
    glBindVertexArray(run.vao);
    glDrawArrays(GL_TRIANGLES, 0, run.vertices);
    glBindVertexArray(vao_);
    shader_->Set(modelUniform_, glm::mat4(1.0f));
    shader_->Set(alphaUniform_, 1.0f);
  }
  glBindVertexArray(0);
}

const UiPainter::Run& UiPainter::Upload(const DrawList::GlyphRun& glyphs) {
  Run& run = runs_[glyphs.id];
  run.lastUsed = draws_;
  if (run.vao && run.layout == glyphs.layout)
    return run;
  if (!run.vao) {
    glGenVertexArrays(1, &run.vao);
    glGenBuffers(1, &run.vbo);
    SetUpVertexArray(run.vao, run.vbo);
  }
  glBindBuffer(GL_ARRAY_BUFFER, run.vbo);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(glyphs.vertices.size() * sizeof(DrawList::UiVertex)),
               glyphs.vertices.data(), GL_STATIC_DRAW);
  run.layout = glyphs.layout;
  run.vertices = static_cast<int>(glyphs.vertices.size());
  return run;
}

void UiPainter::ForgetUnused() {
  for (auto it = runs_.begin(); it != runs_.end();) {
    if (draws_ - it->second.lastUsed > kUnusedDraws) {
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteVertexArrays(1, &it->second.vao);
      it = runs_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
