#include "engine/render/gl/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/gl/ui_painter.h"
#include "engine/render/light.h"
#include "engine/render/liquid_display.h"
#include "engine/render/particle_system.h"
#include "engine/render/post_process_pass.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

struct View {
  glm::mat4 viewProj{1.0f};
  glm::vec3 position{0.0f};
  glm::vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
  glm::vec4 background{0.1f, 0.1f, 0.12f, 1};
};

// The camera looks along its own +z with +x to the right of the screen; OpenGL's eye space looks
// down -z, so the view flips z (and with it the winding of every triangle).
View MakeView(const Camera* camera, glm::ivec2 size) {
  View v;
  if (!camera)
    return v;
  const Transform& t = camera->transform();
  v.position = t.position();
  v.right = t.right();
  v.up = t.up();
  v.forward = t.forward();
  // A background material lets a theme repaint the sky for the price of a clear.
  const Material* sky = camera->backgroundMaterial.Get();
  v.background = sky ? sky->color : camera->backgroundColor;
  const float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1;
  v.viewProj = camera->ViewProjection(aspect);
  return v;
}

int ShadingCode(Material::Shading s) {
  switch (s) {
    case Material::Shading::Lit:
      return 0;
    case Material::Shading::Unlit:
      return 1;
    case Material::Shading::Glass:
      return 2;
    case Material::Shading::Ripple:
      return 1;
  }
  return 0;
}

// The ripple shader moves a pixel by at most |amount| / 2 pixels of a 960-pixel-tall screen and
// reads the texel under the moved point, so below half a pixel every pixel reads itself: the
// pass would copy the frame unchanged.
bool RippleMovesPixels(float amount, int height) {
  return std::isfinite(amount) &&
         std::fabs(amount) * 0.5f * static_cast<float>(height) / 960.0f >= 0.5f;
}

// What the scene walk picks up; the rest of the scene's components are passed over.
constexpr uint32_t kDrawnKinds = DrawKinds::kMeshRenderer | DrawKinds::kRigidBody |
                                 DrawKinds::kLiquidDisplay | DrawKinds::kParticleSystem |
                                 DrawKinds::kBlobShadow | DrawKinds::kDrawnFollower |
                                 DrawKinds::kLight | DrawKinds::kCamera | DrawKinds::kCanvas;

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

Renderer::Renderer(const std::string& assetDir, const std::string& fontFile, int samples) {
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
  ui_ = std::make_unique<UiPainter>(dir, fontFile);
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

void Renderer::DrawSprites(const glm::mat4& viewProj) {
  if (particleVerts_.empty())
    return;
  particle_->Use();
  particle_->Set(particleViewProj_, viewProj);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts_.size() * sizeof(float)),
               particleVerts_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts_.size() / 10));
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
  if (size.x <= 0 || size.y <= 0 || layout.x <= 0 || layout.y <= 0)
    return;  // minimised
  ui_->BeginFrame();
  ui_->StartBakesAhead(scene, size);
  opaque_.clear();
  glass_.clear();
  liquids_.clear();
  particles_.clear();
  shadows_.clear();
  bodies_.clear();
  follows_.clear();
  passes_.clear();
  worldCanvases_.clear();
  screenCanvases_.clear();
  // One walk finds the camera (as Camera::Main would: the one tagged "MainCamera", else the
  // first) and everything drawn; depths wait until the camera is known.
  const Camera* camera = nullptr;
  const Camera* firstCamera = nullptr;
  const Light* light = nullptr;
  for (Component* c : scene.AllComponents()) {
    const uint32_t kind = kinds_.Of(*c);
    if (!(kind & kDrawnKinds) || !c->isActiveAndEnabled())
      continue;
    if (kind & DrawKinds::kMeshRenderer) {
      const auto* mr = static_cast<const MeshRenderer*>(c);
      const Material* mat = mr->material.Get();
      if (mat)
        (mat->IsTransparent() ? glass_ : opaque_)
            .push_back({&mr->transform(), mat, mr->mesh, 0, mr->flash});
    } else if (kind & DrawKinds::kRigidBody) {
      const auto* body = static_cast<const RigidBody*>(c);
      if (body->IsInWorld())
        bodies_.push_back(body);
    } else if (kind & DrawKinds::kLiquidDisplay) {
      liquids_.push_back(static_cast<const LiquidDisplay*>(c));
    } else if (kind & DrawKinds::kParticleSystem) {
      const auto* ps = static_cast<const ParticleSystem*>(c);
      if (!ps->particles().empty()) {
        const Canvas* canvas = kinds_.RootCanvas(ps->object());
        if (!canvas || canvas->renderMode != Canvas::RenderMode::ScreenSpace)
          particles_.push_back(ps);  // screen ones are drawn with their canvas
      }
    } else if (kind & DrawKinds::kBlobShadow) {
      shadows_.push_back(static_cast<const BlobShadow*>(c));
    } else if (kind & DrawKinds::kDrawnFollower) {
      // A side base of the component's class: only a cast across finds it.
      follows_.push_back({&c->transform(), dynamic_cast<const DrawnFollower*>(c)});
    } else if (kind & DrawKinds::kLight) {
      if (!light)
        light = static_cast<const Light*>(c);
    } else if (kind & DrawKinds::kCamera) {
      const auto* cam = static_cast<const Camera*>(c);
      if (!camera && cam->object().CompareTag("MainCamera"))
        camera = cam;
      else if (!camera && !firstCamera)
        firstCamera = cam;
    } else if (kind & DrawKinds::kCanvas) {
      const auto* canvas = static_cast<const Canvas*>(c);
      if (kinds_.RootCanvas(canvas->object()) == canvas)
        (canvas->renderMode == Canvas::RenderMode::WorldSpace ? worldCanvases_ : screenCanvases_)
            .push_back(canvas);
    }
  }
  if (!camera)
    camera = firstCamera;
  // A camera with a widest aspect draws into the middle of a wider window, between bars.
  const glm::ivec4 picture = camera ? camera->PixelRect(size) : glm::ivec4(0, 0, size.x, size.y);
  const View view = MakeView(camera, {picture.z, picture.w});
  poses_.Update(scene, bodies_, follows_);
  for (std::vector<Item>* items : {&opaque_, &glass_}) {
    for (Item& it : *items)
      it.depth = glm::dot(it.transform->position() - view.position, view.forward);
  }

  // Passes that would move a pixel; without any the scene goes straight to the window, which
  // saves a full-screen copy per frame.
  std::vector<PostProcessPass::Wave>& passes = passes_;
  if (camera) {
    for (const auto& c : camera->object().components()) {
      const auto* pass = kinds_.Of(*c) & DrawKinds::kPostProcessPass
                             ? static_cast<const PostProcessPass*>(c.get())
                             : nullptr;
      const Material* mat = pass && pass->isActiveAndEnabled() ? pass->PassMaterial() : nullptr;
      if (!mat || mat->shading != Material::Shading::Ripple)
        continue;
      const PostProcessPass::Wave wave = pass->PassWave();
      if (RippleMovesPixels(wave.amount, size.y))
        passes.push_back(wave);
    }
  }
  // The off-screen images, once made, stay for the window's life (remade only on a resize), so a
  // hit does not allocate and free a full frame of memory.
  if (!passes.empty())
    EnsureTargets(size, std::max(targetCount_, passes.size() > 1 ? 2 : 1));
  // The scene goes to the multisampled image when there is one and is resolved into the pass
  // input (or the window) once the world is drawn.
  const unsigned sceneOut = passes.empty() ? 0 : targets_[0].fbo;
  const bool multisampled = EnsureMultisample(size);
  glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? multisample_.fbo : sceneOut);
  glViewport(0, 0, size.x, size.y);
  const bool barred = picture.z != size.x || picture.w != size.y;
  const glm::vec3 clear = glm::vec3(view.background) * (barred ? 0.55f : 1.0f);
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(picture.x, picture.y, picture.z, picture.w);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(emptyVao_);
  sky_->Use();
  sky_->Set(skyColor_, glm::vec3(view.background));
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // see MakeView
  // Opaque shapes are closed: their far sides never show.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  glm::vec3 toLight = glm::normalize(glm::vec3(0.35f, 0.8f, -0.5f));
  glm::vec3 lightColor(1.0f), ambient(0.45f);
  if (light) {
    toLight = -light->transform().forward();
    lightColor = light->color * light->intensity;
    ambient = light->ambient;
  }
  for (auto [program, u] : {std::pair(liquidShader_.get(), liquidUniforms_.get()),
                            std::pair(mesh_.get(), meshUniforms_.get())}) {
    program->Use();
    program->Set(u->viewProj, view.viewProj);
    program->Set(u->cameraPos, view.position);
    program->Set(u->lightDir, toLight);
    program->Set(u->lightColor, lightColor);
    program->Set(u->ambient, ambient);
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
  // Nearest first, so the depth test skips what is hidden before it is shaded.
  std::sort(opaque_.begin(), opaque_.end(),
            [](const Item& a, const Item& b) { return a.depth < b.depth; });
  for (const Item& it : opaque_)
    drawItem(*mesh_, *meshUniforms_, poses_.WorldMatrix(*it.transform), it.material->color,
             ShadingCode(it.material->shading), it.flash, Mesh(it.mesh));

  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blob shadows lie on the floor, under everything else that is see-through, hidden by walls.
  particleVerts_.clear();
  for (const BlobShadow* bs : shadows_) {
    glm::vec3 at = bs->transform().position();
    if (const glm::mat4* offset = poses_.Offset(bs->transform()))
      at = glm::vec3(*offset * glm::vec4(at, 1));
    const float strength = bs->Strength(at.y - bs->floorY);
    const float r = bs->radius * strength;
    const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& k : corners)
      particleVerts_.insert(particleVerts_.end(),
                            {at.x + k.x * r, bs->floorY + 0.02f, at.z + k.y * r * 0.8f, k.x, k.y,
                             0.05f, 0.04f, 0.08f, bs->opacity * strength, 3.0f});
  }
  glDepthMask(GL_FALSE);
  DrawSprites(view.viewProj);
  glDepthMask(GL_TRUE);

  // Liquids sit inside the glass, so they go before it; both faces, so the cut shows a surface.
  if (!liquids_.empty())
    liquidShader_->Use();
  for (const LiquidDisplay* ld : liquids_) {
    if (ld->level <= 0)
      continue;
    const glm::mat4 model = poses_.WorldMatrix(ld->transform());
    liquidShader_->Set(liquidUniforms_->surfaceY,
                       MeshBuilder::LiquidSurfaceHeight(model, ld->level));
    // The surface pivots on the liquid's axis as it sloshes, which keeps its volume.
    const glm::vec3 axis =
        model * glm::vec4(0, 0.5f * (MeshBuilder::kLiquidBottom + MeshBuilder::kLiquidTop), 0, 1);
    liquidShader_->Set(liquidUniforms_->surfaceSlope, glm::vec2(axis.x, ld->surfaceSlope()));
    drawItem(*liquidShader_, *liquidUniforms_, model, ld->liquidColor, 0, ld->flash, *liquid_);
  }
  mesh_->Use();

  // Glass: farthest first, inner faces before outer ones, without hiding what lies behind.
  std::sort(glass_.begin(), glass_.end(),
            [](const Item& a, const Item& b) { return a.depth > b.depth; });
  glDepthMask(GL_FALSE);
  glEnable(GL_CULL_FACE);
  for (const Item& it : glass_) {
    const glm::mat4 model = poses_.WorldMatrix(*it.transform);
    const int shading = ShadingCode(it.material->shading);
    for (GLenum face : {GL_FRONT, GL_BACK}) {
      glCullFace(face);
      drawItem(*mesh_, *meshUniforms_, model, it.material->color, shading, it.flash, Mesh(it.mesh));
    }
  }
  glDisable(GL_CULL_FACE);

  // Particles as camera-facing sprites.
  particleVerts_.clear();
  for (const ParticleSystem* ps : particles_) {
    const float shape = static_cast<float>(ps->shape);
    // Particles held in their system's frame move as it is drawn; world ones stay where they flew.
    const glm::mat4* moved =
        ps->space == ParticleSystem::Space::Local ? poses_.Offset(ps->transform()) : nullptr;
    for (const ParticleSystem::Particle& p : ps->particles()) {
      const glm::vec3 centre =
          moved ? glm::vec3(*moved * glm::vec4(ps->WorldPosition(p), 1)) : ps->WorldPosition(p);
      const glm::vec4 color = ps->ColorAt(p);
      const float half = ps->SizeAt(p) * 0.5f;
      // Sparks streak along their motion across the screen; the rest turn by their spin.
      const glm::vec3 vel = moved ? glm::mat3(*moved) * ps->WorldVelocity(p) : ps->WorldVelocity(p);
      const float a = ps->shape == ParticleSystem::Shape::Spark
                          ? std::atan2(glm::dot(vel, view.up), glm::dot(vel, view.right))
                          : glm::radians(p.spin);
      const glm::vec3 r = (view.right * std::cos(a) + view.up * std::sin(a)) * half;
      const glm::vec3 u = (view.up * std::cos(a) - view.right * std::sin(a)) * half;
      const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const glm::vec2& k : corners) {
        const glm::vec3 pos = centre + r * k.x + u * k.y;
        particleVerts_.insert(particleVerts_.end(), {pos.x, pos.y, pos.z, k.x, k.y, color.r,
                                                     color.g, color.b, color.a, shape});
      }
    }
  }
  DrawSprites(view.viewProj);
  glDepthMask(GL_TRUE);
  ui_->Draw(worldCanvases_, Canvas::RenderMode::WorldSpace, view.viewProj, {picture.z, picture.w},
            &poses_);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  if (multisampled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneOut);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Post-processing passes, each reading the last image; the last one writes to the window.
  glBindVertexArray(emptyVao_);
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const int from = static_cast<int>(i % 2);
    glBindFramebuffer(GL_FRAMEBUFFER, i + 1 == passes.size() ? 0 : targets_[1 - from].fbo);
    ripple_->Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets_[from].color);
    ripple_->Set(rippleImage_, 0);
    ripple_->Set(rippleResolution_, glm::vec2(size));
    ripple_->Set(rippleAmount_, passes[i].amount);
    ripple_->Set(rippleCentre_, passes[i].centre);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ui_->Draw(screenCanvases_, Canvas::RenderMode::ScreenSpace, view.viewProj, layout);
  glDisable(GL_BLEND);
}

int Renderer::FontFacesBakedInPlace() const {
  return ui_->FacesBakedInPlace();
}

std::size_t Renderer::FontFacesMade() const {
  return ui_->MadeFaces();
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
