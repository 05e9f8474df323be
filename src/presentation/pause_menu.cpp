#include "presentation/pause_menu.h"

#include "duel/game_flow.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/scene/registry.h"

void PauseMenu::OnCreate() {
  CurrentInstance<PauseMenu>::Publish(*this, *this);
  if (panel)
    panel->SetActive(false);
}

void PauseMenu::OnDestroy() {
  // A scene torn down while paused must not leave the next one frozen.
  if (m_Paused)
    engine::Time::SetTimeScale(m_TimeScale);
  m_Paused = false;
}

bool PauseMenu::TryPause() {
  const GameFlow* game = GameFlow::Current();
  if (m_Paused || !game || !game->HasGameStarted() || game->HasGameFinished())
    return false;
  m_Paused = true;
  m_TimeScale = engine::Time::TimeScale();
  engine::Time::SetTimeScale(0);
  if (panel)
    panel->SetActive(true);
  return true;
}

void PauseMenu::Resume() {
  // Without a pause to end, the saved scale may be stale, so it is not applied.
  if (!m_Paused)
    return;
  m_Paused = false;
  // Restores what was running, not 1: a game paused at 0.5 goes on at 0.5.
  engine::Time::SetTimeScale(m_TimeScale);
  if (panel)
    panel->SetActive(false);
}

void PauseMenu::Quit() {
  scene().RequestQuit();
}

void PauseMenu::Register(engine::Registry& r) {
  r.Add<PauseMenu>("PauseMenu")
      .Field("panel", &PauseMenu::panel)
      .Required()
      .Method("Pause", &PauseMenu::Pause)
      .Method("Resume", &PauseMenu::Resume)
      .Method("Quit", &PauseMenu::Quit);
}
