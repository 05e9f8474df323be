/*
 * Registers the components that run a duel: the game manager, the level manager and the health
 * bar. Required() marks the field named just before it, so the order within each chain matters.
 */
#include "game/game_manager.h"
#include "game/game_types.h"
#include "game/health_bar.h"
#include "game/level_manager.h"

namespace Mirthwell {

void RegisterFlowTypes(engine::Registry& r) {
  // The required handles are the ones GameManager dereferences without a null check, in OnStart
  // and OnGameWin. The method names must stay "On" plus the event name: raising "GameWin" sends
  // the message "OnGameWin".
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
  // GameManager::OnStart calls GenerateLevel directly, so that path does not depend on the name
  // given here.
  r.Add<LevelManager>("LevelManager")
      .Field("left", &LevelManager::left)
      .Required()
      .Field("right", &LevelManager::right)
      .Required()
      .Field("top", &LevelManager::top)
      .Required()
      .Field("defaultAspectRatio", &LevelManager::defaultAspectRatio)
      .Field("topEdgeY", &LevelManager::topEdgeY)
      .Field("rightEdgeX", &LevelManager::rightEdgeX)
      .Method("GenerateLevel", &LevelManager::GenerateLevel);
  // Only fillImage is marked required; target and offset are not.
  r.Add<HealthBar>("HealthBar")
      .Field("fillImage", &HealthBar::fillImage)
      .Required()
      .Field("target", &HealthBar::target)
      .Field("offset", &HealthBar::offset);
}

}  // namespace Mirthwell
