#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "duel/bot_controller.h"
#include "duel/player_controller.h"
#include "engine/core/log.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_runner.h"
#include "support/fresh_context_support.h"

namespace duel_test {

// Overrides that leave a bottle only the motion a test gives it: no gravity of either kind, no
// drag, no spin, and (for the bot) no shots of its own.
std::vector<std::string> StillBottle(const std::string& name);
std::vector<std::string> NoBotShots();

// The real duel scene, headless, with in-memory settings, analytics and haptics, stepped at the
// game's 60 frames per second.
class Duel {
 public:
  // `vibration` is the stored preference the scene starts with.
  explicit Duel(const std::vector<std::string>& overrides = {}, uint64_t seed = 1,
                bool vibration = true);
  Duel(const Duel&) = delete;
  Duel& operator=(const Duel&) = delete;

  engine::Scene& scene() { return runner_->scene(); }
  PlayerController& player() const;
  BotController& bot() const;
  engine::RigidBody& body(const Bottle& bottle) const { return *bottle.rigidbody; }

  void Frames(int count);
  // One frame of `seconds` (a display at another rate, or a slow frame).
  void Frame(float seconds);
  // Frames one physics step long each, to stop right after a chosen step.
  void Steps(int count);
  // Runs frames until `seconds` more of game time have passed.
  void Seconds(float seconds);
  // Pointer events on the touch surface, delivered in the next frame (positions in pixels).
  void Down(glm::vec2 at = {540, 800});
  void Drag(glm::vec2 at);
  void Up(glm::vec2 at = {540, 800});
  // A press, one frame, and its release one frame later.
  void Tap(glm::vec2 at = {540, 800});
  // Starts the game without a touch, so neither bottle has moved yet.
  void Start();
  // Puts a bottle at a pose with a velocity, its physics state following at once.
  void Place(const Bottle& bottle, glm::vec3 position, float tiltDegrees = 0,
             glm::vec3 velocity = glm::vec3(0));

  std::vector<engine::HapticPreset> TakeHaptics() { return haptics_.Take(); }
  engine::LogCapture& log() { return log_; }

 private:
  // Each duel is a run of its own, as a start of the program is.
  test_support::FreshRun run_;
  engine::SettingsStore settings_;
  engine::Analytics analytics_;
  engine::Haptics haptics_;
  engine::LogCapture log_;
  std::unique_ptr<engine::SceneRunner> runner_;
};

}  // namespace duel_test
