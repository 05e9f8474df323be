/*
 * Press fires onClick without looking at `interactable`; only the tap path through Selectable
 * checks that flag.
 */
#include "engine/ui/button.h"
#include "engine/scene/registry.h"

namespace engine {

void Button::Press() {
  onClick.Invoke();
}

void Button::Register(Registry& r) {
  r.Add<Button>("Button")
      .Inherit<Selectable>()
      .Field("onClick", &Button::onClick)
      .Method("Press", &Button::Press);
}

}  // namespace engine
