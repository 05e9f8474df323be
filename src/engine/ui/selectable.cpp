#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"
#include "engine/scene/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Selectable::OnPointerDown(const PointerEvent& event) {
  if (!interactable || pressed_)
    return;
  pressed_ = true;
  pressedPointer_ = event.pointerId;
}

void Selectable::OnPointerUp(const PointerEvent& event) {
  if (!pressed_ || event.pointerId != pressedPointer_)
    return;
  pressed_ = false;
  pressedPointer_ = -1;
  const RectTransform* rect = gameObject().GetComponent<RectTransform>();
  if (interactable && rect && rect->ContainsScreenPoint(event.position))
    OnClick();
}

void Selectable::OnDisable() {
  // A hidden control must not click when the finger that pressed it lifts later.
  pressed_ = false;
  pressedPointer_ = -1;
}

// The fields every selectable shares; the scene file names them on the concrete type.
void Selectable::Register(Registry& r) {
  r.AddBase<Selectable>("Selectable").Field("interactable", &Selectable::interactable);
}

}  // namespace engine
