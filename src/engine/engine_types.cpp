#include "engine/engine_types.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/animator.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/liquid_display.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {

namespace {

void RegisterEach() {
  // Each class registers itself in its own file; this list says which classes there are, so none
  // depends on the order of static initialisation or on the linker keeping its object. A base
  // comes before the types that inherit it.
  Registry& r = Registry::Global();
  RigidBody::Register(r);
  PhysicsSettings::Register(r);
  Collider::Register(r);
  BoxCollider::Register(r);
  SphereCollider::Register(r);
  CapsuleCollider::Register(r);

  Canvas::Register(r);
  CanvasGroup::Register(r);
  RectTransform::Register(r);
  Graphic::Register(r);
  Image::Register(r);
  Text::Register(r);
  Selectable::Register(r);
  Button::Register(r);
  Toggle::Register(r);

  Camera::Register(r);
  LiquidDisplay::Register(r);
  Material::Register(r);
  MeshRenderer::Register(r);
  Light::Register(r);
  BlobShadow::Register(r);
  Animator::Register(r);
  ParticleSystem::Register(r);
}

}  // namespace

void RegisterEngineTypes() {
  // Once in the process, for whichever run asks first: the type table is the process's.
  static const bool registered = (RegisterEach(), true);
  (void)registered;
}

}  // namespace engine
