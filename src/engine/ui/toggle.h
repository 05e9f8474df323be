#pragma once

#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Registry;

// An on/off switch. A tap flips it; `graphic` (the check mark), when set, shows only while on.
class Toggle : public Selectable {
 public:
  static void Register(Registry& registry);
  UiEvent<bool> onValueChanged;
  Handle<Graphic> graphic;

  bool isOn() const { return isOn_; }
  // Changing the state notifies onValueChanged with the new state; setting the same state does
  // nothing.
  void SetIsOn(bool on);
  // For loading and for code that must not notify.
  void SetIsOnWithoutNotify(bool on);

  void OnEnable() override;

 protected:
  void OnClick() override { SetIsOn(!isOn_); }

 private:
  void ShowGraphic() const;
  bool isOn_ = true;
};

}  // namespace engine
