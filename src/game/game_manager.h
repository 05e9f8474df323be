#pragma once

#include <memory>

#include "duel/bot_controller.h"
#include "duel/game_flow.h"
#include "duel/player_controller.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/render/animator.h"
#include "game/i_game_event_listener.h"
#include "game/level_manager.h"
#include "input/canvas_input.h"
#include "input/tap_hold_control.h"
#include "util/current_instance.h"

namespace engine {
class Registry;
}

// Runs one duel: reads the stored level, reports it, wires the player's taps, starts the bottles
// and reacts to "GameStart", "GameWin" and "GameLose". A duel ends for good; the next one is a
// fresh load of the scene.
class GameManager : public engine::Component,
                    public Mirthwell::IGameEventListener,
                    public GameFlow {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<Mirthwell::Input::CanvasInput> inputCanvas;
  engine::Handle<LevelManager> levelManager;
  engine::Handle<PlayerController> player;
  engine::Handle<BotController> bot;
  float joystickDiameter = 0.25f;
  bool useTestLevel = false;
  int testLevel = 1;
  engine::Handle<engine::Animator> camAnim;
  engine::Handle<engine::SceneObject> dropStarsPart;
  engine::Handle<engine::SceneObject> flashStartPart;

  static GameManager* Instance() { return CurrentInstance<GameManager>::Get(); }

  bool HasGameStarted() const override { return m_HasGameStarted; }
  bool HasGameFinished() const override { return m_HasGameFinished; }
  bool PlayerWon() const override { return m_PlayerWon; }
  int CurrentLevel() const override { return m_CurrentLevel; }
  Bottle* PlayerBottle() const override { return player.Get(); }
  Bottle* BotBottle() const override { return bot.Get(); }

  engine::SceneObject& gameObject() const override { return Component::gameObject(); }

  void OnCreate() override;
  // The win's settings write is durable before the next duel starts.
  void OnDestroy() override;
  void OnStart() override;

  // Reached through the event bus only.
  void OnGameStart();
  void OnGameWin();
  void OnGameLose();

 private:
  engine::Sequence EndSequence();
  // The finish's analytics report, handed to a worker.
  void ReportFinish(bool won);

  bool m_HasGameStarted = false;
  bool m_HasGameFinished = false;
  bool m_PlayerWon = false;
  int m_CurrentLevel = 0;
  std::shared_ptr<Mirthwell::Input::TapHoldControl> m_TapControl;
};
