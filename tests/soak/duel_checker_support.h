#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/duel_state.h"
#include "engine/core/scene.h"

namespace soak {

// What must hold in every frame of a duel, whatever the player does. Fed every bus event and,
// after each frame, the duel's snapshot; keeps the first broken rule as a readable line.
class DuelChecker {
 public:
  // Bottles may graze a wall by this much (units) before they count as out of the arena.
  static constexpr float kArenaMargin = 0.25f;
  // Game time allowed between the finish and its panel (the UI waits one second by default).
  static constexpr double kFinishPanelWait = 5;

  void OnEvent(std::string_view name);
  // After each frame; false once a rule is broken.
  bool AfterFrame(const app::DuelSnapshot& s, double now);
  // Every object's pose and every body's velocities in the scene are finite.
  bool CheckFinite(const engine::Scene& scene);
  // After the last frame: a finished duel must have shown its panel by then.
  bool AtEnd(const app::DuelSnapshot& s, double now);
  // Records a broken rule found elsewhere (an error in the log); keeps the first one.
  bool Fail(std::string what);

  bool ok() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }
  // Game time of the finish, once there is one.
  std::optional<double> finishedAt() const { return finishedAt_; }

 private:
  bool CheckBottle(const char* name, const app::BottleState& b, const app::DuelSnapshot& s);

  int starts_ = 0;
  int wins_ = 0;
  int losses_ = 0;
  std::optional<double> finishedAt_;
  std::optional<float> playerZ_, botZ_;
  std::string failure_;
};

}  // namespace soak
