#include "engine/render/gl/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/gl/ui_painter.h"
#include "engine/render/mesh_builder.h"

namespace engine {
namespace {

// A software rasteriser (Mesa's llvmpipe) pays for multisampling on the CPU: 2 or 4 samples
// double the cost of a frame alike, so it draws one; --msaa asks for more.
constexpr int kSoftwareSamples = 1;

}  // namespace

Renderer::MeshUniforms::MeshUniforms(ShaderProgram& p)
    : viewProj(p.Find("uViewProj")),
      cameraPos(p.Find("uCameraPos")),
      lightDir(p.Find("uLightDir")),
      lightColor(p.Find("uLightColor")),
      ambient(p.Find("uAmbient")),
      model(p.Find("uModel")),
      normalMatrix(p.Find("uNormalMatrix")),
      color(p.Find("uColor")),
      shading(p.Find("uShading")),
      flash(p.Find("uFlash")),
      surfaceY(p.Find("uSurfaceY")),
      surfaceSlope(p.Find("uSurfaceSlope")) {}

bool Renderer::SoftwareDriver() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (renderer.find(soft) != std::string::npos)
      return true;
  }
  return false;
}

Renderer::Renderer(const std::string& assetDir, const std::string& fontFile, int samples)
    : desktopGl_(epoxy_is_desktop_gl()), builder_(fontFile) {
  if (samples == kDriverSamples)
    samples = SoftwareDriver() ? kSoftwareSamples : 4;
  asked_ = samples;
  if (samples > 1) {
    int most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    samples_ = std::min(samples, most);
    if (samples_ < 2) {
      Log::Warning("render", "no multisampling on this driver (" + std::to_string(samples) +
                                 " samples per pixel asked for); edges are drawn without it");
      samples_ = 1;
    } else if (samples_ < samples) {
      Log::Warning("render", std::to_string(samples) +
                                 " samples per pixel asked for; the driver draws at most " +
                                 std::to_string(samples_) + ", and these are drawn");
    }
  }
  const std::string dir = assetDir + "/shaders";
  ui_ = std::make_unique<UiPainter>(dir);
  mesh_ = std::make_unique<ShaderProgram>(dir, "mesh.vert", "mesh.frag");
  liquidShader_ = std::make_unique<ShaderProgram>(dir, "mesh.vert", "liquid.frag");
  ripple_ = std::make_unique<ShaderProgram>(dir, "fullscreen.vert", "ripple.frag");
  particle_ = std::make_unique<ShaderProgram>(dir, "particle.vert", "particle.frag");
  sky_ = std::make_unique<ShaderProgram>(dir, "fullscreen.vert", "sky.frag");
  liquid_ = std::make_unique<GpuMesh>(MeshBuilder::LiquidVolume());
  meshUniforms_ = std::make_unique<MeshUniforms>(*mesh_);
  liquidUniforms_ = std::make_unique<MeshUniforms>(*liquidShader_);
  particleViewProj_ = particle_->Find("uViewProj");
  skyColor_ = sky_->Find("uSky");
  rippleImage_ = ripple_->Find("uImage");
  rippleResolution_ = ripple_->Find("uResolution");
  rippleAmount_ = ripple_->Find("uAmount");
  rippleCentre_ = ripple_->Find("uCentre");
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const GLsizei stride = 10 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(5 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(9 * sizeof(float)));
  glBindVertexArray(0);
}

Renderer::~Renderer() {
  FreeTargets();
  FreeMultisample();
  glDeleteBuffers(1, &particleVbo_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteVertexArrays(1, &emptyVao_);
}

const GpuMesh& Renderer::Mesh(MeshKind kind) {
  auto& slot = meshes_[static_cast<std::size_t>(kind)];
  if (!slot)
    slot = std::make_unique<GpuMesh>(MeshBuilder::Build(kind));
  return *slot;
}

void Renderer::FreeTargets() {
  if (targetCount_ == 0)
    return;
  for (Target& t : targets_) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    t = Target();
  }
  targetSize_ = {0, 0};
  targetCount_ = 0;
}

void Renderer::EnsureTargets(glm::ivec2 size, int count) {
  if (size == targetSize_ && count == targetCount_)
    return;
  FreeTargets();
  for (int i = 0; i < count; ++i) {
    Target& t = targets_[static_cast<std::size_t>(i)];
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  targetSize_ = size;
  targetCount_ = count;
}

void Renderer::DrawSprites(const std::vector<DrawList::SpriteVertex>& sprites,
                           const glm::mat4& viewProj) {
  if (sprites.empty())
    return;
  particle_->Use();
  particle_->Set(particleViewProj_, viewProj);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(sprites.size() * sizeof(DrawList::SpriteVertex)),
               sprites.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size()));
}

void Renderer::FreeMultisample() {
  glDeleteFramebuffers(1, &multisample_.fbo);
  glDeleteRenderbuffers(1, &multisample_.color);
  glDeleteRenderbuffers(1, &multisample_.depth);
  multisample_ = Target();
  multisampleSize_ = {0, 0};
}

bool Renderer::EnsureMultisample(glm::ivec2 size) {
  if (samples_ < 2)
    return false;
  if (size == multisampleSize_)
    return true;
  FreeMultisample();
  Target& t = multisample_;
  glGenRenderbuffers(1, &t.color);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, size.x, size.y);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, size.x, size.y);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete || glGetError() != GL_NO_ERROR) {
    // Named as asked for: a count the driver lowered is not what the player gave.
    const std::string lowered =
        samples_ < asked_ ? " (nor " + std::to_string(samples_) + ", its most)" : "";
    Log::Warning("render", "the driver cannot draw the " + std::to_string(asked_) +
                               " samples per pixel asked for" + lowered +
                               "; edges are drawn without multisampling");
    FreeMultisample();
    samples_ = 1;
    return false;
  }
  multisampleSize_ = size;
  return true;
}

void Renderer::Render(const Scene& scene, glm::ivec2 size, glm::ivec2 layout) {
  Draw(builder_.Build(scene, size, layout));
}

void Renderer::Draw(const DrawList& list) {
  const glm::ivec2 size = list.size;
  if (size.x <= 0 || size.y <= 0)
    return;  // minimised
  fonts_.Update(list);
  // The off-screen images, once made, stay for the window's life (remade only on a resize), so a
  // hit does not allocate and free a full frame of memory.
  const bool multisampled = EnsureMultisample(size);
  // OpenGL ES resolves samples only into an image of their own format, which the window's need
  // not be: there the scene is resolved into an image of the game's and copied on from it.
  const bool resolvedAside = multisampled && list.passes.empty() && !desktopGl_;
  if (!list.passes.empty() || resolvedAside)
    EnsureTargets(size, std::max(targetCount_, list.passes.size() > 1 ? 2 : 1));
  // The scene goes to the multisampled image when there is one and is resolved into the pass
  // input (or the window) once the world is drawn.
  const unsigned sceneOut = list.passes.empty() && !resolvedAside ? 0 : targets_[0].fbo;
  glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? multisample_.fbo : sceneOut);
  glViewport(0, 0, size.x, size.y);
  glClearColor(list.clear.r, list.clear.g, list.clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const glm::ivec4 picture = list.picture;
  glViewport(picture.x, picture.y, picture.z, picture.w);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(emptyVao_);
  sky_->Use();
  sky_->Set(skyColor_, list.sky);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  DrawMeshes(list);
  DrawSprites(list.particles, list.viewProj);
  glDepthMask(GL_TRUE);
  ui_->Draw(list.worldUi, fonts_);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  if (multisampled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneOut);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  if (resolvedAside) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneOut);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  DrawPasses(list);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ui_->Draw(list.screenUi, fonts_);
  glDisable(GL_BLEND);
}

void Renderer::DrawMeshes(const DrawList& list) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The camera looks along its own +z; OpenGL's eye space looks down -z, so the view flips z
  // (and with it the winding of every triangle).
  glFrontFace(GL_CW);
  // Opaque shapes are closed: their far sides never show.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (auto [program, u] : {std::pair(liquidShader_.get(), liquidUniforms_.get()),
                            std::pair(mesh_.get(), meshUniforms_.get())}) {
    program->Use();
    program->Set(u->viewProj, list.viewProj);
    program->Set(u->cameraPos, list.cameraPosition);
    program->Set(u->lightDir, list.toLight);
    program->Set(u->lightColor, list.lightColor);
    program->Set(u->ambient, list.ambient);
  }
  auto drawItem = [](const ShaderProgram& program, const MeshUniforms& u, const glm::mat4& model,
                     const glm::vec4& color, int shading, float flash, const GpuMesh& mesh) {
    program.Set(u.model, model);
    program.Set(u.normalMatrix, glm::transpose(glm::inverse(glm::mat3(model))));
    program.Set(u.color, color);
    program.Set(u.shading, shading);
    program.Set(u.flash, flash);
    mesh.Draw();
  };
  for (const DrawList::Mesh& m : list.opaque)
    drawItem(*mesh_, *meshUniforms_, m.model, m.color, m.shading, m.flash, Mesh(m.mesh));

  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Shadows are hidden by walls but hide nothing.
  glDepthMask(GL_FALSE);
  DrawSprites(list.shadows, list.viewProj);
  glDepthMask(GL_TRUE);

  // Both faces of a liquid, so the cut shows a surface.
  if (!list.liquids.empty())
    liquidShader_->Use();
  for (const DrawList::Liquid& l : list.liquids) {
    liquidShader_->Set(liquidUniforms_->surfaceY, l.surfaceY);
    liquidShader_->Set(liquidUniforms_->surfaceSlope, l.surfaceSlope);
    drawItem(*liquidShader_, *liquidUniforms_, l.model, l.color, 0, l.flash, *liquid_);
  }
  mesh_->Use();

  // Glass: inner faces before outer ones, without hiding what lies behind.
  glDepthMask(GL_FALSE);
  glEnable(GL_CULL_FACE);
  for (const DrawList::Mesh& m : list.glass) {
    for (GLenum face : {GL_FRONT, GL_BACK}) {
      glCullFace(face);
      drawItem(*mesh_, *meshUniforms_, m.model, m.color, m.shading, m.flash, Mesh(m.mesh));
    }
  }
  glDisable(GL_CULL_FACE);
}

void Renderer::DrawPasses(const DrawList& list) {
  glBindVertexArray(emptyVao_);
  const std::vector<PostProcessPass::Wave>& passes = list.passes;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const int from = static_cast<int>(i % 2);
    glBindFramebuffer(GL_FRAMEBUFFER, i + 1 == passes.size() ? 0 : targets_[1 - from].fbo);
    ripple_->Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets_[from].color);
    ripple_->Set(rippleImage_, 0);
    ripple_->Set(rippleResolution_, glm::vec2(list.size));
    ripple_->Set(rippleAmount_, passes[i].amount);
    ripple_->Set(rippleCentre_, passes[i].centre);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
}

int Renderer::FontFacesBakedInPlace() const {
  return builder_.FontFacesBakedInPlace();
}

std::size_t Renderer::FontFacesMade() const {
  return builder_.FontFacesMade();
}

std::vector<uint8_t> Renderer::ReadPixels(glm::ivec2 size) const {
  std::vector<uint8_t> rows(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) *
                            4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL's rows run bottom up.
  const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
  for (int y = 0; y < size.y / 2; ++y)
    std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(stride * y),
                     rows.begin() + static_cast<std::ptrdiff_t>(stride * (y + 1)),
                     rows.begin() + static_cast<std::ptrdiff_t>(stride * (size.y - 1 - y)));
  for (std::size_t i = 3; i < rows.size(); i += 4)
    rows[i] = 255;  // the window is opaque whatever the blending left in alpha
  return rows;
}

}  // namespace engine
