#include "duel_support.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_loader.h"
#include "game/game_event_system.h"
#include "game/registration_list.h"

namespace duel_test {

std::vector<std::string> StillBottle(const std::string& name) {
  const std::string body = name + "/Bottle:RigidBody.";
  // Every name but "Player" gets the bot's controller: "Bot" yields
  // "Bot/Bottle:BotController.gravity=0".
  const std::string controller =
      name + "/Bottle:" + (name == "Player" ? "PlayerController." : "BotController.");
  return {body + "useGravity=false", body + "drag=0", body + "angularDrag=0",
          controller + "gravity=0", controller + "rotateSpeed=0"};
}

std::vector<std::string> NoBotShots() {
  return {"Bot/Bottle:BotController.burstRange=[0,0]"};
}

Duel::Duel(const std::vector<std::string>& overrides, uint64_t seed, bool vibration) {
  Mirthwell::RegisterGameTypes();
  engine::Random::Seed(seed);
  settings_.SetInt("haptic", vibration ? 1 : 0);
  engine::SettingsStore::SetCurrent(&settings_);
  engine::Analytics::SetCurrent(&analytics_);
  engine::Haptics::SetCurrent(&haptics_);
  std::vector<engine::FieldOverride> parsed;
  for (const std::string& text : overrides)
    parsed.push_back(engine::ParseOverride(text));
  runner_ = std::make_unique<engine::SceneRunner>(
      std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json", parsed);
}

PlayerController& Duel::player() const {
  return *PlayerController::Instance();
}

BotController& Duel::bot() const {
  return *BotController::Instance();
}

void Duel::Frames(int count) {
  for (int i = 0; i < count; ++i)
    runner_->Frame(1.0f / 60.0f);
}

void Duel::Frame(float seconds) {
  runner_->Frame(seconds);
}

void Duel::Steps(int count) {
  for (int i = 0; i < count; ++i)
    runner_->Frame(engine::Time::FixedDeltaTime());
}

void Duel::Seconds(float seconds) {
  // Only whole 1/60 s frames run, so the end can be overshot by almost one: 0.02 s takes two.
  const double end = engine::Time::Now() + seconds;
  while (engine::Time::Now() < end)
    Frames(1);
}

void Duel::Down(glm::vec2 at) {
  engine::Input::QueuePointer({engine::PointerEvent::Kind::Down, 0, at});
}

void Duel::Drag(glm::vec2 at) {
  engine::Input::QueuePointer({engine::PointerEvent::Kind::Drag, 0, at});
}

void Duel::Up(glm::vec2 at) {
  engine::Input::QueuePointer({engine::PointerEvent::Kind::Up, 0, at});
}

void Duel::Tap(glm::vec2 at) {
  Down(at);
  Frames(1);
  Up(at);
  Frames(1);
}

void Duel::Start() {
  Mirthwell::GameEventSystem::TriggerEvent("GameStart");
}

void Duel::Place(const Bottle& bottle, glm::vec3 position, float tiltDegrees, glm::vec3 velocity) {
  engine::RigidBody& rb = *bottle.rigidbody;
  rb.SetPosition(position);
  // Positive angles turn counterclockwise about z, so 90 degrees points the bottle's up axis along
  // -x.
  rb.SetRotation(glm::angleAxis(glm::radians(tiltDegrees), glm::vec3(0, 0, 1)));
  rb.SetVelocity(velocity);
  rb.SetAngularVelocity(glm::vec3(0));
}

}  // namespace duel_test
