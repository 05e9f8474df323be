#include "input/touch_pointer.h"

#include "engine/core/transform.h"
#include "engine/platform/input.h"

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
  if (engine::Input::PointerReleasedThisFrame() && image)
    image->SetEnabled(false);
}

}  // namespace Mirthwell::Input
