#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Registry;

class Button : public Selectable {
 public:
  static void Register(Registry& registry);
  UiEvent<> onClick;

  // What a tap does; also callable from code and from other notifications.
  void Press();

 protected:
  void OnClick() override { Press(); }
};

}  // namespace engine
