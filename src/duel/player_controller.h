#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "duel/bottle.h"
#include "engine/core/handle.h"
#include "engine/render/animator.h"
#include "engine/render/effect_pool.h"
#include "input/canvas_input.h"
#include "input/pointer_state.h"
#include "util/current_instance.h"

namespace engine {
class Registry;
}

// The player's bottle: every pointer-down launches it along its own up axis; the first report
// of the touch surface starts the game. Its head and body zones settle the exchanges with the bot.
class PlayerController : public Bottle {
 public:
  static void Register(engine::Registry& registry);
  float selfBodyDamageRatio = 0.85f;
  engine::Handle<engine::Animator> camAnim;
  engine::Handle<engine::Animator> camFAnim;
  engine::Handle<engine::SceneObject> hitPart;

  // The player's bottle created last; none once it is destroyed.
  static PlayerController* Instance() { return CurrentInstance<PlayerController>::Get(); }

  // The tap/hold control's callback: the position is in screen pixels.
  void OnTapHoldControl(glm::vec2 touchPos, Mirthwell::Input::PointerState state);
  void Die() override;

  // Copies of `hitPart` made at load; a hit plays one.
  const engine::EffectPool& hitSparks() const { return m_HitSparks; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnAfterFrame() override;

 protected:
  void AdvanceTimers(float dt) override;
  void BeforeTurn(float dt) override;
  void OnDamaged() override;
  std::string_view DeathEvent() const override { return "GameLose"; }
  void OnHeadCollision(const engine::Contact& contact) override;
  void OnBodyCollision(const engine::Contact& contact) override;

 private:
  void ShootForward();
  void PlayCamera(const engine::Handle<engine::Animator>& animator, const char* state);

  // Head hits come in bursts, several within one spark's life; past this many at once a hit
  // makes a fresh copy.
  static constexpr int kHitSparkCopies = 8;
  engine::EffectPool m_HitSparks;
};
