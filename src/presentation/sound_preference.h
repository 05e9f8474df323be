#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/toggle.h"

namespace engine {
class Registry;
}

// The player's sound preference: stored as "sound" (1 on, 0 off; absent counts as on, and so
// does any other number), shown on its toggle and applied to the engine's audio. Off means no
// sound is started at all.
class SoundPreference : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::Toggle> toggle;

  bool EnableSound() const { return m_EnableSound; }

  // Entry point of the toggle: stores its current state at once (the argument is not read).
  void UpdateSound(bool value);

  void OnCreate() override;

 private:
  void Apply(bool enabled);

  bool m_EnableSound = true;
};
