/*
 * Moves a holder object to the pointer and switches an image on while the pointer is held and off
 * on release. Both handles are looked up each frame, and a missing one skips just its own part.
 */
#include "input/touch_pointer.h"

#include "engine/core/transform.h"
#include "engine/platform/input.h"
#include "engine/scene/registry.h"

namespace Mirthwell::Input {

void TouchPointer::OnFrame() {
  engine::Image* image = pointer.Get();
  if (engine::Input::PointerHeld()) {
    if (image)
      image->SetEnabled(true);
    if (engine::SceneObject* holder = pointHolder.Get()) {
      const glm::vec2 p = engine::Input::PointerPosition();
      holder->transform().SetPosition(glm::vec3(p.x, p.y, 0.0f));
    }
  }
  // Tested after the held branch, so the image ends up hidden even if both conditions are true in
  // one frame.
  if (engine::Input::PointerReleasedThisFrame() && image)
    image->SetEnabled(false);
}

void TouchPointer::Register(engine::Registry& r) {
  r.Add<TouchPointer>("TouchPointer")
      .Field("pointHolder", &TouchPointer::pointHolder)
      .Required()
      .Field("pointer", &TouchPointer::pointer)
      .Required();
}

}  // namespace Mirthwell::Input
