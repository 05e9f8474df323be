#include "engine/render/draw_list_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/liquid_display.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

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

// Empties the list and keeps its memory for the next frame.
void Clear(DrawList& list) {
  DrawList next;
  auto keep = [](auto& from, auto& to) {
    from.clear();
    to.swap(from);
  };
  keep(list.faceImages, next.faceImages);
  keep(list.facesDropped, next.facesDropped);
  keep(list.opaque, next.opaque);
  keep(list.shadows, next.shadows);
  keep(list.liquids, next.liquids);
  keep(list.glass, next.glass);
  keep(list.particles, next.particles);
  keep(list.passes, next.passes);
  for (auto layer : {&DrawList::worldUi, &DrawList::screenUi}) {
    keep((list.*layer).vertices, (next.*layer).vertices);
    keep((list.*layer).draws, (next.*layer).draws);
  }
  list = std::move(next);
}

// The corners of a sprite's two triangles.
constexpr glm::vec2 kSpriteCorners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};

}  // namespace

DrawListBuilder::DrawListBuilder(const std::string& fontFile) : ui_(fontFile) {}

const DrawList& DrawListBuilder::Build(const Scene& scene, glm::ivec2 size, glm::ivec2 layout) {
  Clear(list_);
  if (size.x <= 0 || size.y <= 0 || layout.x <= 0 || layout.y <= 0)
    return list_;  // minimised
  ui_.BeginFrame();
  ui_.StartBakesAhead(scene, size);
  opaque_.clear();
  glass_.clear();
  liquids_.clear();
  particles_.clear();
  shadows_.clear();
  bodies_.clear();
  follows_.clear();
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
            .push_back({&mr->transform(), mat, mr->mesh, mr->flash});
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

  DrawList& list = list_;
  list.size = size;
  // A camera with a widest aspect draws into the middle of a wider window, between bars.
  list.picture = camera ? camera->PixelRect(size) : glm::ivec4(0, 0, size.x, size.y);
  // The camera looks along its own +z with +x to the right of the screen.
  glm::vec3 eye(0.0f), right(1, 0, 0), up(0, 1, 0), forward(0, 0, 1);
  glm::vec4 background(0.1f, 0.1f, 0.12f, 1);
  if (camera) {
    const Transform& t = camera->transform();
    eye = t.position();
    right = t.right();
    up = t.up();
    forward = t.forward();
    // A background material lets a theme repaint the sky for the price of a clear.
    const Material* sky = camera->backgroundMaterial.Get();
    background = sky ? sky->color : camera->backgroundColor;
    const glm::ivec2 picture(list.picture.z, list.picture.w);
    const float aspect =
        picture.y > 0 ? static_cast<float>(picture.x) / static_cast<float>(picture.y) : 1;
    list.viewProj = camera->ViewProjection(aspect);
  }
  list.cameraPosition = eye;
  const bool barred = list.picture.z != size.x || list.picture.w != size.y;
  list.clear = glm::vec3(background) * (barred ? 0.55f : 1.0f);
  list.sky = glm::vec3(background);
  list.toLight = glm::normalize(glm::vec3(0.35f, 0.8f, -0.5f));
  if (light) {
    list.toLight = -light->transform().forward();
    list.lightColor = light->color * light->intensity;
    list.ambient = light->ambient;
  }
  poses_.Update(scene, bodies_, follows_);

  // Nearest first, so the depth test skips what is hidden before it is shaded; glass farthest
  // first, so what lies behind it shows through.
  AddMeshes(opaque_, list.opaque, eye, forward);
  std::sort(list.opaque.begin(), list.opaque.end(),
            [](const DrawList::Mesh& a, const DrawList::Mesh& b) { return a.depth < b.depth; });
  AddShadows();
  AddLiquids();
  AddMeshes(glass_, list.glass, eye, forward);
  std::sort(list.glass.begin(), list.glass.end(),
            [](const DrawList::Mesh& a, const DrawList::Mesh& b) { return a.depth > b.depth; });
  AddParticles(right, up);
  ui_.Build(worldCanvases_, Canvas::RenderMode::WorldSpace, list.viewProj,
            {list.picture.z, list.picture.w}, list.worldUi, &poses_);
  AddPasses(camera);
  ui_.Build(screenCanvases_, Canvas::RenderMode::ScreenSpace, list.viewProj, layout, list.screenUi);
  ui_.TakeFaces(list);
  return list;
}

void DrawListBuilder::AddMeshes(const std::vector<Item>& items, std::vector<DrawList::Mesh>& out,
                                glm::vec3 eye, glm::vec3 forward) {
  for (const Item& it : items)
    out.push_back({it.mesh, poses_.WorldMatrix(*it.transform), it.material->color,
                   ShadingCode(it.material->shading), it.flash,
                   glm::dot(it.transform->position() - eye, forward)});
}

void DrawListBuilder::AddShadows() {
  for (const BlobShadow* bs : shadows_) {
    glm::vec3 at = bs->transform().position();
    if (const glm::mat4* offset = poses_.Offset(bs->transform()))
      at = glm::vec3(*offset * glm::vec4(at, 1));
    const float strength = bs->Strength(at.y - bs->floorY);
    const float r = bs->radius * strength;
    for (const glm::vec2& k : kSpriteCorners)
      list_.shadows.push_back({{at.x + k.x * r, bs->floorY + 0.02f, at.z + k.y * r * 0.8f},
                               k,
                               {0.05f, 0.04f, 0.08f, bs->opacity * strength},
                               3.0f});
  }
}

void DrawListBuilder::AddLiquids() {
  for (const LiquidDisplay* ld : liquids_) {
    if (ld->level <= 0)
      continue;
    const glm::mat4 model = poses_.WorldMatrix(ld->transform());
    // The surface pivots on the liquid's axis as it sloshes, which keeps its volume.
    const glm::vec3 axis =
        model * glm::vec4(0, 0.5f * (MeshBuilder::kLiquidBottom + MeshBuilder::kLiquidTop), 0, 1);
    list_.liquids.push_back({model, ld->liquidColor, ld->flash,
                             MeshBuilder::LiquidSurfaceHeight(model, ld->level),
                             glm::vec2(axis.x, ld->surfaceSlope())});
  }
}

void DrawListBuilder::AddParticles(glm::vec3 right, glm::vec3 up) {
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
                          ? std::atan2(glm::dot(vel, up), glm::dot(vel, right))
                          : glm::radians(p.spin);
      const glm::vec3 r = (right * std::cos(a) + up * std::sin(a)) * half;
      const glm::vec3 u = (up * std::cos(a) - right * std::sin(a)) * half;
      for (const glm::vec2& k : kSpriteCorners)
        list_.particles.push_back({centre + r * k.x + u * k.y, k, color, shape});
    }
  }
}

void DrawListBuilder::AddPasses(const Camera* camera) {
  if (!camera)
    return;
  // Only passes that would move a pixel: without any the scene goes straight to the window,
  // which saves a full-screen copy per frame.
  for (const auto& c : camera->object().components()) {
    const auto* pass = kinds_.Of(*c) & DrawKinds::kPostProcessPass
                           ? static_cast<const PostProcessPass*>(c.get())
                           : nullptr;
    const Material* mat = pass && pass->isActiveAndEnabled() ? pass->PassMaterial() : nullptr;
    if (!mat || mat->shading != Material::Shading::Ripple)
      continue;
    const PostProcessPass::Wave wave = pass->PassWave();
    if (RippleMovesPixels(wave.amount, list_.size.y))
      list_.passes.push_back(wave);
  }
}

}  // namespace engine
