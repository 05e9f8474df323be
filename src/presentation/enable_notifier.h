#pragma once

#include "engine/core/component.h"
#include "engine/ui/ui_event.h"

namespace engine {
class Registry;
}

// Notifies its targets each time its object comes to life: when a spawned effect appears, or a
// panel is shown. Lets the scene hang a ripple on a hit effect or a celebration on the win panel.
class EnableNotifier : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::UiEvent<> onEnable;

  void OnEnable() override { onEnable.Invoke(); }
};
