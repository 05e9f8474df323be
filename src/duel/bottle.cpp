#include "duel/bottle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "duel/game_flow.h"
#include "engine/core/scene.h"
#include "engine/core/sequence.h"
#include "engine/core/time.h"
#include "engine/scene/registry.h"
#include "game/game_event_system.h"
#include "presentation/sound_cue.h"
#include "util/helpers.h"

namespace {

// Normalised linear interpolation along the shorter arc, factor clamped to [0, 1].
glm::quat Ease(const glm::quat& from, const glm::quat& to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A quaternion and its negative are the same rotation; a negative dot product means the blend
  // would take the long way round, so the target is flipped.
  glm::quat target = glm::dot(from, to) < 0 ? -to : to;
  return glm::normalize(from * (1 - t) + target * t);
}

// After the finish: upright within half a degree (the cosine of half that turn) and slower than
// this counts as standing at rest.
constexpr float kUprightCosine = 0.99999f;
constexpr float kRestingSpeed = 0.05f;

// Zero counts as positive, so an upright launch is treated as leaning right.
float Sign(float x) {
  return x >= 0 ? 1.0f : -1.0f;
}

}  // namespace

bool Bottle::HasGameStarted() {
  const GameFlow* game = GameFlow::Current();
  return game && game->HasGameStarted();
}

bool Bottle::HasGameFinished() {
  const GameFlow* game = GameFlow::Current();
  return game && game->HasGameFinished();
}

float Bottle::HealthFraction() const {
  // Guards the division below, so a bottle without a positive maximum shows an empty bar.
  if (maxHitPoints <= 0)
    return 0;
  return std::clamp(static_cast<float>(m_HitPoints) / static_cast<float>(maxHitPoints), 0.0f, 1.0f);
}

glm::vec3 Bottle::Up() const {
  return rigidbody->rotation() * glm::vec3(0, 1, 0);
}

void Bottle::Init() {
  m_HitPoints = maxHitPoints;
  top->isHead = true;
  bottom->isHead = false;
  // Cleared first, so a second Init does not list the pieces twice.
  m_Destructible.clear();
  for (engine::Transform* piece : brokenBottle->transform().children())
    m_Destructible.emplace_back(piece->object().GetComponent<engine::RigidBody>());
  // For a unit quaternion the conjugate is the inverse, so this turns world directions into the
  // body's own frame. With the body turned 90 degrees about z and the broken bottle one unit above
  // it, the stored offset is (1, 0, 0); Shatter turns it back by the rotation at death.
  const glm::quat toBody = glm::conjugate(rigidbody->rotation());
  m_BrokenOffset = toBody * (brokenBottle->transform().position() - rigidbody->position());
  m_BrokenTurn = toBody * brokenBottle->transform().rotation();
  brokenBottle->SetActive(false);
}

void Bottle::OnFrame() {
  if (HasGameFinished()) {
    healthBar->gameObject().SetActive(false);
    return;
  }
  if (liquidVolume && liquidLevelEqualsHealth)
    liquidVolume->SetLevel(HealthFraction());
  healthBar->SetHealthAmount(HealthFraction());
  if (HasGameStarted())
    AdvanceTimers(engine::Time::DeltaTime());
}

bool Bottle::RestsUpright() const {
  // w is the cosine of half the turn about whatever axis, and its sign carries no meaning, hence
  // the absolute value.
  if (std::abs(rigidbody->rotation().w) < kUprightCosine)
    return false;
  return rigidbody->IsSleeping() || glm::length(rigidbody->velocity()) < kRestingSpeed;
}

void Bottle::OnPhysicsStep() {
  const float dt = engine::Time::DeltaTime();
  // Once the duel is over, a bottle standing at rest is left alone: its own gravity and its
  // easing would wake it every step and keep the physics from putting it to sleep.
  const bool leftAlone = HasGameFinished() && RestsUpright();
  if (!leftAlone)
    rigidbody->AddForce(glm::vec3(0, -gravity, 0), engine::ForceMode::Force);
  BeforeTurn(dt);
  if (!IsGameRunning()) {
    // Covers both the wait before the start and the time after the finish. With a step of 0.02 s
    // the factor is 0.1, a tenth of the remaining way each step.
    if (!leftAlone)
      rigidbody->SetRotation(Ease(rigidbody->rotation(), glm::quat(1, 0, 0, 0), 5 * dt));
    return;
  }
  if (m_CooldownTimer >= cooldownTime) {
    // Multiplied on the right, the turn is about the bottle's own z axis. At 120 degrees per
    // second a 0.02 s step adds 2.4 degrees.
    glm::quat turn = glm::angleAxis(glm::radians(rotateSpeed * dt), glm::vec3(0, 0, 1));
    rigidbody->SetRotation(rigidbody->rotation() * turn);
  }
  AfterSpin(dt);
}

void Bottle::OnContact(const engine::Contact& contact) {
  Knock(contact);
  if (!IsGameRunning() || contact.contacts.empty())
    return;
  // The first contact point alone decides the zone, so one contact never counts as both head and
  // body.
  const engine::Collider* own = contact.contacts.front().thisCollider;
  if (!own)
    return;
  if (own == top->collider.Get())
    OnHeadCollision(contact);
  else if (own == bottom->collider.Get())
    OnBodyCollision(contact);
}

void Bottle::Knock(const engine::Contact& contact) const {
  if (contact.contacts.empty() || !contact.otherCollider ||
      contact.otherCollider->gameObject().GetComponent<BottleTrigger>())
    return;
  const engine::ContactPoint& p = contact.contacts.front();
  // Only the part along the normal counts, so sliding is quiet: (10, -3, 0) against a level floor
  // gives 3, a strength of 0.1 at the default maxDamageSpeed.
  const float speed = std::abs(glm::dot(contact.relativeVelocity, p.normal));
  Mirthwell::PlaySoundCue(Mirthwell::SoundCue::Knock, Strength(speed), p.point);
}

void Bottle::ApplyDamage(int damage) {
  if (!IsGameRunning())
    return;
  // Saturating, so a damage wired in from the scene data cannot overflow.
  const int64_t left = static_cast<int64_t>(m_HitPoints) - damage;
  m_HitPoints = static_cast<int>(
      std::clamp<int64_t>(left, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  OnDamaged();
  if (m_HitPoints <= 0) {
    // During Die the hit points can still be below zero (3 left minus 10 gives -7); they are
    // zeroed before the event, so its listeners read 0.
    Die();
    m_HitPoints = 0;
    Mirthwell::GameEventSystem::TriggerEvent(DeathEvent());
  }
  // Written here too, because once the game has finished OnFrame returns before it would update
  // the bar.
  healthBar->SetHealthAmount(HealthFraction());
}

void Bottle::Die() {
  Shatter();
}

void Bottle::Shatter() {
  const glm::quat turn = rigidbody->rotation();
  brokenBottle->transform().SetPosition(rigidbody->position() + turn * m_BrokenOffset);
  brokenBottle->transform().SetRotation(turn * m_BrokenTurn);
  brokenBottle->SetActive(true);
  origBottle->SetActive(false);
  Mirthwell::PlaySoundCue(Mirthwell::SoundCue::Shatter, 1, rigidbody->position());
  // Every piece gets this same velocity, whatever its place in the bottle.
  const glm::vec3 velocity = rigidbody->velocity();
  for (const auto& piece : m_Destructible) {
    if (!piece)
      continue;
    piece->isKinematic = false;
    piece->useGravity = true;
    piece->SetVelocity(velocity);
  }
  // The hidden body has no collider left, so nothing would stop it: left to fly on, the bottle
  // that everything still follows (its state, the trace) would leave through the walls.
  rigidbody->isKinematic = true;
}

void Bottle::ExecuteDelayed(float delay, std::function<void()> action) {
  CallAfter(delay, std::move(action));
}

void Bottle::LaunchAlongUp(float steerDegrees) {
  m_CooldownTimer = 0;
  const glm::vec3 u = glm::angleAxis(glm::radians(steerDegrees), glm::vec3(0, 0, 1)) * Up();
  glm::vec3 v = rigidbody->velocity();
  // Drifting left at -4 while leaning right starts the launch from 0; drifting right at 7 is cut
  // to 5 by the cap below. The cap comes before the launch is added, so the final sideways speed
  // may exceed maxSpeedX.
  if (!Helpers::Approximately(v.x, 0) && Sign(u.x) != Sign(v.x))
    v.x = 0;
  if (std::abs(v.x) > maxSpeedX)
    v.x = maxSpeedX * Sign(v.x);
  rigidbody->SetVelocity(glm::vec3(v.x, 0, v.z));
  rigidbody->AddForce(u * shootForce, engine::ForceMode::VelocityChange);
  ++m_Launches;
}

float Bottle::Strength(float speed) const {
  return std::clamp(speed / maxDamageSpeed, 0.0f, 1.0f);
}

bool Bottle::HeadExchange(const engine::Contact& contact, Bottle* opponent, bool knockOn) {
  if (!contact.otherCollider || !contact.otherCollider->gameObject().GetComponent<BottleTrigger>())
    return false;
  if (!opponent)
    return false;
  const float t = Strength(glm::length(contact.relativeVelocity));
  Mirthwell::PlaySoundCue(Mirthwell::SoundCue::HeadHit, t, rigidbody->position());
  // Comes before the damage, so if the opponent breaks, its pieces fly off with the added
  // velocity.
  if (knockOn)
    opponent->rigidbody->SetVelocity(opponent->rigidbody->velocity() + rigidbody->velocity());
  // At an impact speed of 15 the defaults give t = 0.5: 5 points to the opponent, 1 to this
  // bottle. If the first blow has ended the game, ApplyDamage ignores the second.
  DealDamage(*opponent, Helpers::RoundToInt(t * maxDamage), this);
  DealDamage(*this, Helpers::RoundToInt(t * maxDamage * selfHeadDamageRatio), nullptr);
  return true;
}

void Bottle::DealDamage(Bottle& target, int damage, Bottle* striker) {
  // Counted before the damage is applied, since a killing blow may end the game and would then
  // fail the running check.
  if (striker && damage > 0 && IsGameRunning())
    ++striker->m_Hits;
  target.ApplyDamage(damage);
}

void Bottle::RelaxShootAngle(float dt) {
  // A 0.02 s step removes 4 percent, taking 45 to 43.2; the clamp keeps a step longer than half a
  // second from overshooting 0.
  m_ShootAngle += (0 - m_ShootAngle) * std::clamp(2 * dt, 0.0f, 1.0f);
}

void Bottle::StepShootAngle(float direction) {
  // fmin/fmax rather than clamp: a negative limit from the scene data must not be undefined.
  m_ShootAngle = std::fmax(-maxShootAngle,
                           std::fmin(maxShootAngle, m_ShootAngle + angleIncrement * direction));
}

// What both bottles share; the scene file names it on the player's or the bot's type.
void Bottle::Register(engine::Registry& r) {
  constexpr double L = engine::kPhysicalLimit;
  r.AddBase<Bottle>("Bottle")
      .Field("rigidbody", &Bottle::rigidbody)
      .Required()
      .Field("origBottle", &Bottle::origBottle)
      .Required()
      .Field("brokenBottle", &Bottle::brokenBottle)
      .Required()
      .Field("healthBar", &Bottle::healthBar)
      .Required()
      .Field("top", &Bottle::top)
      .Required()
      .Field("bottom", &Bottle::bottom)
      .Required()
      .Field("liquidVolume", &Bottle::liquidVolume)
      .Field("liquidLevelEqualsHealth", &Bottle::liquidLevelEqualsHealth)
      .Field("maxSpeedX", &Bottle::maxSpeedX)
      .Range(0, L)
      .Field("shootForce", &Bottle::shootForce)
      .Range(-kMaxShootForce, kMaxShootForce)
      .Field("gravity", &Bottle::gravity)
      .Range(-L, L)
      .Field("cooldownTime", &Bottle::cooldownTime)
      .Range(0, L)
      .Field("rotateSpeed", &Bottle::rotateSpeed)
      .Range(-L, L)
      .Field("maxHitPoints", &Bottle::maxHitPoints)
      .Field("maxDamage", &Bottle::maxDamage)
      .Field("maxDamageSpeed", &Bottle::maxDamageSpeed)
      .Field("selfHeadDamageRatio", &Bottle::selfHeadDamageRatio)
      .Field("angleIncrement", &Bottle::angleIncrement)
      .Field("maxShootAngle", &Bottle::maxShootAngle)
      .Method("Init", &Bottle::Init)
      .Method("OnGameStart", &Bottle::OnGameStart)
      .Method("ApplyDamage", static_cast<void (Bottle::*)(int)>(&Bottle::ApplyDamage))
      .Method("Die", &Bottle::Die);
}
