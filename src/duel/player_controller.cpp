#include "duel/player_controller.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "duel/bot_controller.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/haptics.h"
#include "engine/scene/registry.h"
#include "game/game_event_system.h"
#include "presentation/sound_cue.h"
#include "util/helpers.h"

using Mirthwell::Input::CanvasInput;
using Mirthwell::Input::PointerState;

void PlayerController::OnCreate() {
  CurrentInstance<PlayerController>::Publish(*this, *this);
  if (engine::SceneObject* spark = hitPart.Get())
    m_HitSparks.Fill(scene(), *spark, kHitSparkCopies);
}

void PlayerController::OnAfterFrame() {
  m_HitSparks.Reclaim();
}

void PlayerController::OnDestroy() {
  CurrentInstance<PlayerController>::Withdraw(*this);
}

void PlayerController::OnTapHoldControl(glm::vec2 touchPos, PointerState state) {
  // This comes before the check for Down, so any pointer state starts the game, and a first press
  // goes on to step the angle and launch in the same call.
  if (!HasGameStarted())
    Mirthwell::GameEventSystem::TriggerEvent("GameStart");
  if (state != PointerState::Down)
    return;
  const CanvasInput* surface = CanvasInput::Instance();
  // On a panel 1080 wide, x = 540 counts as the right half and steps by -1, while x = 539 steps by
  // +1. Without a surface the middle is 0, so every x from 0 up counts as right.
  const float half = surface ? surface->PanelWidth() / 2 : 0;
  StepShootAngle(touchPos.x >= half ? -1.0f : 1.0f);
  ShootForward();
}

void PlayerController::ShootForward() {
  engine::Log::Info("Shoot Forward");
  LaunchAlongUp();
  Mirthwell::PlaySoundCue(Mirthwell::SoundCue::PlayerLaunch, 1, rigidbody->position());
  PlayCamera(camFAnim, "cftap");
  engine::Haptics::Current().Play(engine::HapticPreset::RigidImpact);
}

void PlayerController::AdvanceTimers(float dt) {
  m_CooldownTimer += dt;
}

void PlayerController::BeforeTurn(float dt) {
  RelaxShootAngle(dt);
}

void PlayerController::OnDamaged() {
  engine::Haptics::Current().Play(engine::HapticPreset::MediumImpact);
  PlayCamera(camAnim, "cs");
}

void PlayerController::Die() {
  PlayCamera(camAnim, "csm");
  Shatter();
}

void PlayerController::OnHeadCollision(const engine::Contact& contact) {
  if (!HeadExchange(contact, BotController::Instance(), true))
    return;
  if (camAnim) {
    PlayCamera(camAnim, "cs");
    // The quaternion constructor takes w first, so this is the identity rotation.
    if (hitPart)
      m_HitSparks.Play(rigidbody->position(), glm::quat(1, 0, 0, 0));
  }
}

void PlayerController::OnBodyCollision(const engine::Contact& contact) {
  if (!contact.otherCollider)
    return;
  const auto* zone = contact.otherCollider->gameObject().GetComponent<BottleTrigger>();
  // Colliders that are not a bottle zone, and heads, are left out here.
  if (!zone || zone->isHead)
    return;
  BotController* bot = BotController::Instance();
  if (!bot)
    return;
  // Both strengths are read before any damage is dealt, so nothing the first hit sets off can
  // change the second amount.
  const float a = Strength(glm::length(rigidbody->velocity()));
  const float b = Strength(glm::length(bot->rigidbody->velocity()));
  Mirthwell::PlaySoundCue(Mirthwell::SoundCue::BodyBump, std::max(a, b), rigidbody->position());
  DealDamage(*bot, Helpers::RoundToInt(a * maxDamage), this);
  // Each side is hurt by the other's speed. With both strengths at 0.5 and a maxDamage of 40, the
  // bot is dealt 20 and the player, at the default ratio of 0.85, 17.
  DealDamage(*this, Helpers::RoundToInt(b * maxDamage * selfBodyDamageRatio), bot);
}

void PlayerController::PlayCamera(const engine::Handle<engine::Animator>& animator,
                                  const char* state) {
  if (animator)
    animator->Play(state);
}

void PlayerController::Register(engine::Registry& r) {
  r.Add<PlayerController>("PlayerController")
      .Inherit<Bottle>()
      .Field("selfBodyDamageRatio", &PlayerController::selfBodyDamageRatio)
      .Field("camAnim", &PlayerController::camAnim)
      .Field("camFAnim", &PlayerController::camFAnim)
      .Field("hitPart", &PlayerController::hitPart)
      .Required();
}
