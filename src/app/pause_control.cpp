/*
 * Turns this frame's back keys and a lost focus into a pause, a resume or a quit, going through
 * the pause menu when the scene has one.
 */
#include "app/pause_control.h"

#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "presentation/pause_menu.h"

namespace app {

bool PauseControl::Paused() {
  const PauseMenu* menu = PauseMenu::Instance();
  return menu && menu->IsPaused();
}

bool PauseControl::AfterFrame(engine::Scene& scene, bool focusLost) {
  if (scene.QuitRequested())
    return false;
  PauseMenu* menu = PauseMenu::Instance();
  if (focusLost && menu)
    menu->TryPause();
  // Each key acts on the state the one before it left, and the focus loss has been handled by
  // then.
  for (const std::string& key : engine::Input::KeysThisFrame()) {
    if (key != "Escape" && key != "AC Back")
      continue;
    if (menu && menu->IsPaused())
      menu->Resume();
    else if (!menu || !menu->TryPause())
      return false;
  }
  return true;
}

}  // namespace app
