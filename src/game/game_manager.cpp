#include "game/game_manager.h"

#include <limits>
#include <string>

#include "engine/core/time.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/registry.h"
#include "presentation/camera_controller.h"
#include "presentation/ui_manager.h"

void GameManager::OnCreate() {
  engine::Time::SetTargetFrameRate(60);
  CurrentInstance<GameManager>::Publish(*this, *this);
  GameFlow::Publish(*this);
  m_CurrentLevel = engine::SettingsStore::Current().GetInt("level", 1);
  engine::Analytics::Current().LevelStarted(std::to_string(m_CurrentLevel));
}

void GameManager::OnStart() {
  if (UIManager* ui = UIManager::Instance())
    ui->SetLevel(m_CurrentLevel);
  levelManager->GenerateLevel(m_CurrentLevel);
  m_TapControl = std::make_shared<Mirthwell::Input::TapHoldControl>(
      [handle = player](glm::vec2 position, Mirthwell::Input::PointerState state) {
        // A bottle torn down before the surface is simply not called.
        if (PlayerController* p = handle.Get())
          p->OnTapHoldControl(position, state);
      });
  inputCanvas->BindControl(m_TapControl);
  player->Init();
  bot->Init();
}

void GameManager::OnDestroy() {
  engine::SettingsStore::Current().WaitForFlush();
  engine::Analytics::Current().WaitForReports();
}

void GameManager::ReportFinish(bool won) {
  // On a worker, as a win's settings: the file's write would stall the contact dispatch this
  // runs in.
  engine::Analytics& analytics = engine::Analytics::Current();
  analytics.QueueNextReport();
  analytics.LevelFinished(won, 0, std::to_string(m_CurrentLevel));
}

void GameManager::OnGameStart() {
  m_HasGameStarted = true;
  player->OnGameStart();
  bot->OnGameStart();
}

void GameManager::OnGameWin() {
  ReportFinish(true);
  m_HasGameFinished = true;
  m_PlayerWon = true;
  // The store holds 32-bit numbers: a level at the very top stays there rather than wrapping to
  // a negative one.
  const int next =
      m_CurrentLevel < std::numeric_limits<int>::max() ? m_CurrentLevel + 1 : m_CurrentLevel;
  engine::SettingsStore& settings = engine::SettingsStore::Current();
  settings.SetInt("level", next);
  // On a worker: two file syncs would stall the contact dispatch this runs in. It starts now,
  // in the win's own frame, so that a kill a moment later still finds the level stored; the
  // store waits for it before the next write, before a scene reload ends this duel, and at exit.
  // Headless, with no frame to keep smooth, it is written right here.
  settings.FlushInBackground();
  dropStarsPart->SetActive(true);
  flashStartPart->SetActive(true);
  StartSequence(EndSequence());
}

void GameManager::OnGameLose() {
  ReportFinish(false);
  m_HasGameFinished = true;
  m_PlayerWon = false;
  if (CameraController* camera = CameraController::Instance())
    camera->enableFollow = false;
  StartSequence(EndSequence());
}

engine::Sequence GameManager::EndSequence() {
  engine::Haptics::Current().Play(engine::HapticPreset::RigidImpact);
  co_await engine::Wait(0.15f);
  engine::Haptics::Current().Play(engine::HapticPreset::HeavyImpact);
}

void GameManager::Register(engine::Registry& r) {
  r.Add<GameManager>("GameManager")
      .Field("inputCanvas", &GameManager::inputCanvas)
      .Required()
      .Field("levelManager", &GameManager::levelManager)
      .Required()
      .Field("player", &GameManager::player)
      .Required()
      .Field("bot", &GameManager::bot)
      .Required()
      .Field("joystickDiameter", &GameManager::joystickDiameter)
      .Field("useTestLevel", &GameManager::useTestLevel)
      .Field("testLevel", &GameManager::testLevel)
      .Field("camAnim", &GameManager::camAnim)
      .Field("dropStarsPart", &GameManager::dropStarsPart)
      .Required()
      .Field("flashStartPart", &GameManager::flashStartPart)
      .Required()
      .Method("OnGameStart", &GameManager::OnGameStart)
      .Method("OnGameWin", &GameManager::OnGameWin)
      .Method("OnGameLose", &GameManager::OnGameLose);
}
