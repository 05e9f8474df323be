/*
 * Keeps a toggle's state, its optional check mark and its listeners in step. Taps and SetIsOn
 * notify on a real change; loading goes through the silent setter.
 */
#include "engine/ui/toggle.h"
#include "engine/scene/registry.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_)
    return;
  // Stored and shown before notifying, so a listener that reads isOn() sees the new state.
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void Toggle::OnEnable() {
  ShowGraphic();
}

void Toggle::ShowGraphic() const {
  // While loading or hidden the check mark waits: OnEnable brings it in line.
  if (!isActiveAndEnabled())
    return;
  if (Graphic* g = graphic.Get())
    g->SetEnabled(isOn_);
}

void Toggle::Register(Registry& r) {
  r.Add<Toggle>("Toggle")
      .Inherit<Selectable>()
      .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Method("SetIsOn", &Toggle::SetIsOn);
}

}  // namespace engine
