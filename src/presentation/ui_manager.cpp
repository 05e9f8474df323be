#include "presentation/ui_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/scene.h"
#include "engine/platform/haptics.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/registry.h"

void UIManager::OnCreate() {
  CurrentInstance<UIManager>::Publish(*this, *this);
  SetActiveOnly({mainMenu.Get(), inputCanvas.Get()});
  ApplyVibrations(engine::SettingsStore::Current().GetInt("haptic", 1) != 0);
  // Wired to UpdateVibrations, a change here stores the same value again.
  mainMenuUI.vibrations->SetIsOn(m_EnableVibrations);
}

void UIManager::UpdateVibrations(bool) {
  ApplyVibrations(mainMenuUI.vibrations->isOn());
  engine::SettingsStore& settings = engine::SettingsStore::Current();
  settings.SetInt("haptic", m_EnableVibrations ? 1 : 0);
  settings.Flush();
}

void UIManager::ApplyVibrations(bool enabled) {
  m_EnableVibrations = enabled;
  // A player who switches vibration off expects silence from every pulse of the game.
  engine::Haptics::Current().SetEnabled(enabled);
}

// Only x moves, so the indicator keeps its height: a range of -100 to 100 and progress 0.75 give x
// = 50.
void UIManager::SetProgress(float progress) {
  engine::RectTransform& indicator = *hudUI.playerIndicator;
  indicator.anchoredPosition.x = hudUI.playerIndicatorMinMaxX.Lerp(progress);
}

void UIManager::SetLevel(int level) {
  mainMenuUI.levelText->text = "LEVEL " + std::to_string(level);
}

void UIManager::ExecuteDelayed(float delay, std::function<void()> action) {
  CallAfter(delay, std::move(action));
}

void UIManager::ReloadScene() {
  scene().RequestReload();
}

std::vector<std::string> UIManager::ShownPanels() const {
  const std::pair<const char*, const engine::Handle<engine::SceneObject>*> panels[] = {
      {"mainMenu", &mainMenu},       {"inputCanvas", &inputCanvas},   {"hudMenu", &hudMenu},
      {"gameWinMenu", &gameWinMenu}, {"gameLoseMenu", &gameLoseMenu},
  };
  std::vector<std::string> shown;
  for (const auto& [name, panel] : panels) {
    // A panel under an inactive parent is not on screen, so its own active flag would not be
    // enough.
    if (const engine::SceneObject* o = panel->Get(); o && o->activeInHierarchy())
      shown.emplace_back(name);
  }
  return shown;
}

void UIManager::OnGameStart() {
  SetActiveOnly({inputCanvas.Get(), hudMenu.Get()});
}

// The panels stay as they are until finishDelay has passed; the switch to the result panel then
// turns the input canvas and HUD off.
void UIManager::OnGameWin() {
  ExecuteDelayed(finishDelay, [this] { SetActiveOnly({gameWinMenu.Get()}); });
}

void UIManager::OnGameLose() {
  ExecuteDelayed(finishDelay, [this] { SetActiveOnly({gameLoseMenu.Get()}); });
}

void UIManager::SetActiveOnly(std::initializer_list<engine::SceneObject*> menus) {
  for (engine::SceneObject* panel :
       {mainMenu.Get(), inputCanvas.Get(), hudMenu.Get(), gameWinMenu.Get(), gameLoseMenu.Get()}) {
    // An unset panel is skipped; each other one is switched on or off, so a panel left out of the
    // list is hidden.
    if (panel)
      panel->SetActive(std::find(menus.begin(), menus.end(), panel) != menus.end());
  }
}

void UIManager::Register(engine::Registry& r) {
  r.Add<UIManager>("UIManager")
      .Field("mainMenu", &UIManager::mainMenu)
      .Required()
      .Field("inputCanvas", &UIManager::inputCanvas)
      .Required()
      .Field("hudMenu", &UIManager::hudMenu)
      .Required()
      .Field("gameWinMenu", &UIManager::gameWinMenu)
      .Required()
      .Field("gameLoseMenu", &UIManager::gameLoseMenu)
      .Required()
      .Field("worldCanvas", &UIManager::worldCanvas)
      .Field("mainMenuUI", &UIManager::mainMenuUI)
      .Required()
      .Field("hudUI", &UIManager::hudUI)
      .Required()
      .Field("finishDelay", &UIManager::finishDelay)
      .Method("UpdateVibrations", &UIManager::UpdateVibrations)
      .Method("SetProgress", &UIManager::SetProgress)
      .Method("SetLevel", &UIManager::SetLevel)
      .Method("ReloadScene", &UIManager::ReloadScene)
      .Method("OnGameStart", &UIManager::OnGameStart)
      .Method("OnGameWin", &UIManager::OnGameWin)
      .Method("OnGameLose", &UIManager::OnGameLose);
}
