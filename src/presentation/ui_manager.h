#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "game/i_game_event_listener.h"
#include "presentation/hud_ui.h"
#include "presentation/main_menu_ui.h"
#include "util/current_instance.h"

namespace engine {
class Registry;
}

// Owns the screens: shows exactly the panels the duel's phase calls for, writes the level label,
// moves the HUD's player indicator, keeps the vibration preference and reloads the scene for the
// next duel.
class UIManager : public engine::Component, public Mirthwell::IGameEventListener {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::SceneObject> mainMenu;
  engine::Handle<engine::SceneObject> inputCanvas;
  engine::Handle<engine::SceneObject> hudMenu;
  engine::Handle<engine::SceneObject> gameWinMenu;
  engine::Handle<engine::SceneObject> gameLoseMenu;
  engine::Handle<engine::SceneObject> worldCanvas;
  MainMenuUI mainMenuUI;
  HudUI hudUI;
  float finishDelay = 1;

  static UIManager* Instance() { return CurrentInstance<UIManager>::Get(); }

  bool EnableVibrations() const { return m_EnableVibrations; }

  // Entry point of the vibrations toggle: stores its current state (the argument is not read).
  void UpdateVibrations(bool value);
  // Places the player indicator along its range; progress is clamped to 0..1.
  void SetProgress(float progress);
  void SetLevel(int level);
  // Runs `action` once `delay` seconds of game time have passed.
  void ExecuteDelayed(float delay, std::function<void()> action);
  // Entry point of the finish panels' buttons: loads the scene afresh after this frame.
  void ReloadScene();

  // The names of the panels on screen, in field order (the trace shows them).
  std::vector<std::string> ShownPanels() const;

  engine::SceneObject& gameObject() const override { return Component::gameObject(); }

  void OnCreate() override;

  // Reached through the event bus only.
  void OnGameStart();
  void OnGameWin();
  void OnGameLose();

 private:
  void SetActiveOnly(std::initializer_list<engine::SceneObject*> menus);
  void ApplyVibrations(bool enabled);

  bool m_EnableVibrations = false;
};
