#include "duel/bot_controller.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "duel/arena_edges.h"
#include "duel/player_controller.h"
#include "engine/scene/registry.h"
#include "presentation/sound_cue.h"
#include "util/helpers.h"
#include "util/range_codecs.h"

namespace {

// Below this height a badly tilted bot would only drive itself into the floor.
constexpr float kLowHeight = 3;
constexpr float kMaxLowTiltDegrees = 60;
// How far below the arena top a launch is still allowed.
constexpr float kCeilingMargin = 4;
// Within this distance of a side wall the shot angle turns away from it.
constexpr float kWallMargin = 2;

// The turn about z from `up` towards `to`, counter-clockwise positive, at most `limit` degrees
// either way and never past `to`.
float TurnTowards(const glm::vec3& up, const glm::vec3& to, float limit) {
  const float off = glm::degrees(std::atan2(up.x * to.y - up.y * to.x, up.x * to.x + up.y * to.y));
  return std::clamp(off, -limit, limit);
}

float TiltDegrees(const glm::vec3& up) {
  return glm::degrees(
      std::acos(std::clamp(glm::dot(glm::normalize(up), glm::vec3(0, 1, 0)), -1.0f, 1.0f)));
}

}  // namespace

void BotController::OnCreate() {
  CurrentInstance<BotController>::Publish(*this, *this);
}

void BotController::Init() {
  m_ShotsLeft = burstRange.RandomInt();
  Bottle::Init();
}

void BotController::AdvanceTimers(float dt) {
  m_ShotTimer += dt;
  m_BurstTimer += dt;
  if (m_ShotsLeft <= 0 && m_BurstTimer > m_NextBurstTime) {
    m_BurstTimer = 0;
    m_ShotsLeft = burstRange.RandomInt();
    m_NextBurstTime = burstInterval.Random();
    ++m_Bursts;
  }
  m_CooldownTimer += dt;
}

void BotController::AfterSpin(float dt) {
  RelaxShootAngle(dt);
  if (m_ShotsLeft < 1 || !(m_ShotTimer > m_NextShotTime))
    return;
  if (rigidbody->position().y <= kLowHeight && TiltDegrees(Up()) > kMaxLowTiltDegrees)
    return;
  m_ShotTimer = 0;
  m_NextShotTime = subShootInterval.Random();
  m_ShotsLeft -= 1;
  ++m_Shots;
  const ArenaEdges* arena = ArenaEdges::Current();
  if (arena && rigidbody->position().y < arena->TopEdgeY() - kCeilingMargin)
    ShootForward();
}

void BotController::ShootForward() {
  static constexpr std::array<float, 2> kSides{-1.0f, 1.0f};
  float d = Helpers::GetRandom<float>(std::span<const float>(kSides));
  if (const ArenaEdges* arena = ArenaEdges::Current()) {
    const float x = rigidbody->position().x;
    if (x > arena->RightEdgeX() - kWallMargin)
      d = -1;
    else if (x < -(arena->RightEdgeX() - kWallMargin))
      d = 1;
  }
  StepShootAngle(-d);
  // The shot angle's size is how far the launch may turn from the up axis towards the player's
  // bottle (the steps away from a wall grow it there). The spin pause outlasts the gaps in a
  // burst, and a bot on the floor holds its shot until it has turned up to 60 degrees off
  // upright, always on the same side: without the turn a whole burst would leave one way,
  // wherever the player is.
  float turn = 0;
  if (const PlayerController* player = PlayerController::Instance())
    turn = TurnTowards(Up(), player->rigidbody->position() - rigidbody->position(),
                       std::abs(m_ShootAngle));
  LaunchAlongUp(turn);
  Mirthwell::PlaySoundCue(Mirthwell::SoundCue::BotLaunch, 1, rigidbody->position());
}

void BotController::OnHeadCollision(const engine::Contact& contact) {
  HeadExchange(contact, PlayerController::Instance(), false);
}

// Body contacts are settled once, by the player's body exchange, so the same contact is never
// counted twice.
void BotController::OnBodyCollision(const engine::Contact&) {}

void BotController::Register(engine::Registry& r) {
  r.Add<BotController>("BotController")
      .Inherit<Bottle>()
      .Field("burstRange", &BotController::burstRange)
      .Field("subShootInterval", &BotController::subShootInterval)
      .Field("burstInterval", &BotController::burstInterval);
}
