#include "game/registration_list.h"

#include "duel/bot_controller.h"
#include "duel/bottle.h"
#include "duel/bottle_bar.h"
#include "duel/bottle_trigger.h"
#include "duel/health_bar.h"
#include "duel/player_controller.h"
#include "engine/engine_types.h"
#include "game/coin_wallet.h"
#include "game/game_event_system.h"
#include "game/game_manager.h"
#include "game/level_difficulty.h"
#include "game/level_manager.h"
#include "game/sudden_death.h"
#include "input/canvas_input.h"
#include "input/input_test.h"
#include "input/touch_pointer.h"
#include "input/ui_input.h"
#include "presentation/camera_controller.h"
#include "presentation/coin.h"
#include "presentation/damage_flash.h"
#include "presentation/enable_notifier.h"
#include "presentation/hit_ripple.h"
#include "presentation/level_label.h"
#include "presentation/level_progress_bar.h"
#include "presentation/panel_fade.h"
#include "presentation/particle_init.h"
#include "presentation/pause_menu.h"
#include "presentation/positioner.h"
#include "presentation/ripple_generator.h"
#include "presentation/rotator.h"
#include "presentation/shatter_burst.h"
#include "presentation/smooth_follow.h"
#include "presentation/sound_bank.h"
#include "presentation/sound_preference.h"
#include "presentation/temp_world_canvas.h"
#include "presentation/theme_manager.h"
#include "presentation/transform_animator.h"
#include "presentation/ui_manager.h"

namespace Mirthwell {

namespace {

void RegisterEach() {
  engine::RegisterEngineTypes();
  // Each class registers itself in its own file; this list says which classes there are, so none
  // depends on the order of static initialisation or on the linker keeping its object. A base
  // comes before the types that inherit it.
  engine::Registry& r = engine::Registry::Global();
  GameEventSystem::Register(r);

  Input::UIInput::Register(r);
  Input::CanvasInput::Register(r);
  Input::InputTest::Register(r);
  Input::TouchPointer::Register(r);

  GameManager::Register(r);
  LevelManager::Register(r);
  HealthBar::Register(r);
  LevelDifficulty::Register(r);
  CoinWallet::Register(r);
  SuddenDeath::Register(r);

  BottleBar::Register(r);
  BottleTrigger::Register(r);
  Bottle::Register(r);
  PlayerController::Register(r);
  BotController::Register(r);

  CameraController::Register(r);
  UIManager::Register(r);
  LevelLabel::Register(r);
  PanelFade::Register(r);
  PauseMenu::Register(r);
  LevelProgressBar::Register(r);
  ThemeManager::Register(r);
  ParticleInit::Register(r);
  Coin::Register(r);
  TransformAnimator::Register(r);
  Rotator::Register(r);
  SmoothFollow::Register(r);
  Positioner::Register(r);
  TempWorldCanvas::Register(r);
  RippleGenerator::Register(r);
  EnableNotifier::Register(r);
  HitRipple::Register(r);
  DamageFlash::Register(r);
  ShatterBurst::Register(r);
  SoundBank::Register(r);
  SoundPreference::Register(r);
}

}  // namespace

void RegisterGameTypes() {
  // Once in the process, for whichever run asks first: the type table is the process's.
  static const bool registered = (RegisterEach(), true);
  (void)registered;
}

}  // namespace Mirthwell
