/*
 * Tells the registry which members of the camera, liquid, material, mesh, light, shadow and
 * animation types can be reached by name. It holds no state; one function makes all the entries in
 * a single pass.
 */
#include "engine/render/animator.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/liquid_display.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/type_registration.h"

namespace engine {

// Each entry pairs a string with a member pointer. Renaming a member breaks the build here, but
// changing a string does not, so anything that looks a member up by its old name has to be changed
// along with it.
void RegisterRenderTypes(Registry& r) {
  r.Add<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("backgroundMaterial", &Camera::backgroundMaterial);
  r.Add<LiquidDisplay>("LiquidDisplay")
      .Field("level", &LiquidDisplay::level)
      .Field("liquidColor", &LiquidDisplay::liquidColor);
  r.Add<Material>("Material")
      .Enum("shading", &Material::shading, {"Lit", "Unlit", "Glass", "Ripple"})
      .Field("color", &Material::color)
      .Field("floats", &Material::floats);
  r.Add<MeshRenderer>("MeshRenderer")
      .Enum("mesh", &MeshRenderer::mesh,
            {"Box", "Sphere", "Capsule", "Cylinder", "Bottle", "Shard", "Quad"})
      .Field("material", &MeshRenderer::material)
      .Required();
  r.Add<Light>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambient", &Light::ambient);
  r.Add<BlobShadow>("BlobShadow")
      .Field("radius", &BlobShadow::radius)
      .Field("opacity", &BlobShadow::opacity)
      .Field("floorY", &BlobShadow::floorY)
      .Field("fadeHeight", &BlobShadow::fadeHeight);
  // Besides its fields, this entry exposes two methods, so they can be reached by name as well.
  r.Add<Animator>("Animator")
      .Field("states", &Animator::states)
      .Field("defaultState", &Animator::defaultState)
      .Field("speed", &Animator::speed)
      .Method("Play", &Animator::Play)
      .Method("SetTrigger", &Animator::SetTrigger);
}

}  // namespace engine
