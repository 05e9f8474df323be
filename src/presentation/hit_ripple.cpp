/*
 * Places the ripple at the object's viewport position, then starts it.
 */
#include "presentation/hit_ripple.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/registry.h"

void HitRipple::OnEnable() {
  RippleGenerator* r = ripple.Get();
  if (r == nullptr)
    return;
  // Without a main camera the ripple still starts, at the position it already holds.
  if (const engine::Camera* camera = engine::Camera::Main())
    r->ripplePosition = camera->WorldToViewport(transform().position());
  r->GenerateRippleEffect();
}

void HitRipple::Register(engine::Registry& r) {
  r.Add<HitRipple>("HitRipple").Field("ripple", &HitRipple::ripple).Required();
}
