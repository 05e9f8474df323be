#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "duel/bottle_trigger.h"
#include "duel/health_bar.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/liquid_display.h"

namespace engine {
class Registry;
}

// What the player's bottle and the bot's bottle share: a rigid body with a gravity force of its
// own, a steady spin that pauses after each launch, two hit zones, hit points shown on a bar and
// in the liquid, and a shattered twin swapped in at death.
class Bottle : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  // The strongest launch a scene may give: faster launches knock the other bottle through the
  // ceiling now and then (from about 100 on); the shipped bottles launch at 18.
  static constexpr float kMaxShootForce = 60;
  engine::Handle<engine::RigidBody> rigidbody;
  engine::Handle<engine::SceneObject> origBottle;
  engine::Handle<engine::SceneObject> brokenBottle;
  engine::Handle<HealthBar> healthBar;
  engine::Handle<BottleTrigger> top;
  engine::Handle<BottleTrigger> bottom;
  engine::Handle<engine::LiquidDisplay> liquidVolume;
  bool liquidLevelEqualsHealth = true;
  float maxSpeedX = 5;
  float shootForce = 18;
  float gravity = 10;
  float cooldownTime = 0.5f;
  float rotateSpeed = 120;
  int maxHitPoints = 30;
  float maxDamage = 10;
  float maxDamageSpeed = 30;
  float selfHeadDamageRatio = 0.2f;
  // The shot angle: the player's is kept for the look of the game only; the bot's steers its
  // launches.
  float angleIncrement = 15;
  float maxShootAngle = 45;

  int HitPoints() const { return m_HitPoints; }
  float ShootAngle() const { return m_ShootAngle; }
  // HitPoints / maxHitPoints, clamped to [0, 1].
  float HealthFraction() const;
  // Launches made, and strikes that cost the opponent hit points, this duel.
  int Launches() const { return m_Launches; }
  int Hits() const { return m_Hits; }

  // Full hit points, zones marked, pieces collected, shattered bottle hidden.
  virtual void Init();
  void OnGameStart() {}
  void ApplyDamage(int damage);
  virtual void Die();
  // Waits `delay` seconds of game time once, then runs `action` if there is one.
  void ExecuteDelayed(float delay, std::function<void()> action);

  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnContact(const engine::Contact& contact) override;

  // The game manager's flags; a scene without one never runs.
  static bool HasGameStarted();
  static bool HasGameFinished();
  static bool IsGameRunning() { return HasGameStarted() && !HasGameFinished(); }

 protected:
  // Frame work of a game that has started and not finished.
  virtual void AdvanceTimers(float dt) = 0;
  // Physics work before the bottle turns, in every state of the game.
  virtual void BeforeTurn(float) {}
  // Physics work after the spin of a running game.
  virtual void AfterSpin(float) {}
  // Feedback of a damage call that passed the running check (before a death is settled).
  virtual void OnDamaged() {}
  // The event raised when this bottle breaks.
  virtual std::string_view DeathEvent() const = 0;
  virtual void OnHeadCollision(const engine::Contact& contact) = 0;
  virtual void OnBodyCollision(const engine::Contact& contact) = 0;

  // The launch's velocity steps: the spin pauses, sideways speed is kept only along the lean
  // and capped, vertical speed is dropped, then the launch itself is added. The launch goes
  // along the up axis turned by `steerDegrees` about z (counter-clockwise).
  void LaunchAlongUp(float steerDegrees = 0);
  // Pieces loose with the bottle's velocity, the whole bottle hidden.
  void Shatter();
  // Upright, and asleep or all but still.
  bool RestsUpright() const;
  // clamp01(speed / maxDamageSpeed)
  float Strength(float speed) const;
  // This bottle's head touched something: when it is a zone of `opponent`, both lose hit points
  // by the impact speed (the opponent first, after an optional knock-on). False otherwise.
  bool HeadExchange(const engine::Contact& contact, Bottle* opponent, bool knockOn);
  // Damage from an exchange, counted as a hit of `striker` (when given) if it costs hit points.
  void DealDamage(Bottle& target, int damage, Bottle* striker);
  // Eases the relaxed shot angle back to 0.
  void RelaxShootAngle(float dt);
  // A walls', floor's or ceiling's knock, by the speed into the surface, in every state of the
  // game; contacts with the other bottle are the exchanges' to sound.
  void Knock(const engine::Contact& contact) const;
  void StepShootAngle(float direction);
  glm::vec3 Up() const;

  int m_HitPoints = 0;
  float m_CooldownTimer = 0;
  std::vector<engine::Handle<engine::RigidBody>> m_Destructible;
  float m_ShootAngle = 0;
  // Where the shattered bottle sits relative to the whole one, so that it breaks where the bottle
  // is, wherever the scene keeps it.
  glm::vec3 m_BrokenOffset{0.0f};
  glm::quat m_BrokenTurn{1, 0, 0, 0};
  int m_Launches = 0;
  int m_Hits = 0;
};
