#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "util/current_instance.h"

namespace engine {
class Registry;
}

// The pause of a duel: stops game time (physics, animations, the bot's and the finish's timers
// all run on it) and shows its panel over the duel, which takes every press while it is up; the
// panel's buttons resume or quit. Only a running duel pauses: on the menus and the finish panels
// there is nothing to stop. Window play drives it (Escape, Back, focus loss); nothing in the
// duel itself does, so headless runs never pause.
class PauseMenu : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::SceneObject> panel;

  static PauseMenu* Instance() { return CurrentInstance<PauseMenu>::Get(); }

  bool IsPaused() const { return m_Paused; }
  // True when this call paused the duel.
  bool TryPause();
  // Entry points of the panel's buttons.
  void Pause() { TryPause(); }
  void Resume();
  // Ends the program after this frame, the way closing the window does.
  void Quit();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool m_Paused = false;
  float m_TimeScale = 1;
};
