#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "duel_support.h"
#include "engine/core/time.h"
#include "game/game_manager.h"

namespace duel_test {
namespace {

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The worked values below are those of a launch of 18, a sideways speed capped at 5, a shot angle
// stepped by 15 and a spin that pauses for 0.5 s after a launch, whatever the scene tunes.
std::vector<std::string> Tuned(std::vector<std::string> o) {
  for (const char* value :
       {"shootForce=18", "maxSpeedX=5", "angleIncrement=15", "cooldownTime=0.5"})
    o.push_back(std::string("Player/Bottle:PlayerController.") + value);
  return o;
}

// Rotation about z of a bottle's up axis: 0 upright, positive leaning left.
float TiltOf(const Bottle& bottle) {
  glm::vec3 up = bottle.rigidbody->rotation() * glm::vec3(0, 1, 0);
  return glm::degrees(std::atan2(-up.x, up.y));
}

struct LaunchCase {
  const char* name;
  float tilt;        // degrees about z; negative leans right
  glm::vec3 before;  // velocity just before the tap
  float carriedX;    // the horizontal speed the launch keeps
};

class LaunchTable : public ::testing::TestWithParam<LaunchCase> {};

// The velocity right after a launch is what the bottle carried, capped and dropped by its lean,
// plus 18 along its up axis; with no gravity or drag the physics step keeps it exactly.
TEST_P(LaunchTable, CarriesDropsOrCapsTheSidewaysSpeedAndReplacesTheVerticalOne) {
  const LaunchCase& c = GetParam();
  Duel duel(Tuned(Join(StillBottle("Player"), NoBotShots())));
  duel.Start();
  duel.Frames(1);
  duel.Place(duel.player(), {-2, 8, 0}, c.tilt, c.before);
  duel.Down();
  // Two frames hold at least one physics step, which adds the launch.
  duel.Frames(2);

  const float t = glm::radians(c.tilt);
  const glm::vec3 up(-std::sin(t), std::cos(t), 0);
  const glm::vec3 v = duel.body(duel.player()).velocity();
  EXPECT_NEAR(v.x, c.carriedX + 18 * up.x, 1e-4) << c.name;
  EXPECT_NEAR(v.y, 18 * up.y, 1e-4) << c.name;
  EXPECT_EQ(duel.player().Launches(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Player, LaunchTable,
    ::testing::Values(LaunchCase{"leaning right, moving left", -30, {-4, 3, 0}, 0},
                      LaunchCase{"leaning right, moving right", -30, {3, -6, 0}, 3},
                      LaunchCase{"leaning right, fast right", -30, {12, 0, 0}, 5},
                      LaunchCase{"upright, fast right", 0, {12, 9, 0}, 5},
                      LaunchCase{"upright, moving left", 0, {-3, -25, 0}, 0},
                      LaunchCase{"leaning left, fast left", 40, {-12, 2, 0}, -5},
                      LaunchCase{"leaning left, moving right", 40, {2, 0, 0}, 0}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return s;
    });

// Only presses launch, wherever they land; each launch logs once and pulses once.
TEST(PlayerTaps, EveryPressLaunchesOnceAndNothingElseDoes) {
  Duel duel(Join(StillBottle("Player"), NoBotShots()));
  duel.Tap({100, 900});
  EXPECT_TRUE(GameManager::Instance()->HasGameStarted());
  duel.Place(duel.player(), {-2, 8, 0});
  duel.Tap({1000, 300});
  duel.Down({200, 200});
  duel.Frames(1);
  duel.Drag({800, 900});
  duel.Frames(3);
  duel.Up({800, 900});
  duel.Frames(1);

  EXPECT_EQ(duel.player().Launches(), 3);
  EXPECT_EQ(duel.log().Count("Shoot Forward"), 3);
  int rigid = 0;
  for (engine::HapticPreset p : duel.TakeHaptics())
    rigid += p == engine::HapticPreset::RigidImpact;
  EXPECT_EQ(rigid, 3);
}

// With vibration switched off the launches and hits stay silent.
TEST(PlayerTaps, NoPulseWhileVibrationIsOff) {
  Duel duel(Join(StillBottle("Player"), NoBotShots()), 1, false);
  duel.Tap();
  duel.Tap();
  duel.player().ApplyDamage(1);
  EXPECT_EQ(duel.player().Launches(), 2);
  EXPECT_TRUE(duel.TakeHaptics().empty());
}

// Left and right halves of the screen launch the same way; only the kept shot angle differs,
// stepping 15 degrees towards the side away from the touch and relaxing back.
TEST(PlayerTaps, TheSideOfTheScreenDoesNotSteer) {
  glm::vec3 after[2];
  float angle[2];
  const glm::vec2 at[2] = {{50, 960}, {1030, 960}};
  for (int i = 0; i < 2; ++i) {
    Duel duel(Tuned(Join(StillBottle("Player"), NoBotShots())));
    duel.Start();
    duel.Frames(1);
    duel.Place(duel.player(), {-2, 8, 0}, -20, {1, 0, 0});
    duel.Down(at[i]);
    duel.Frames(2);
    after[i] = duel.body(duel.player()).velocity();
    angle[i] = duel.player().ShootAngle();
  }
  EXPECT_EQ(after[0], after[1]);
  EXPECT_GT(angle[0], 13.0f);
  EXPECT_LT(angle[0], 15.0f);
  EXPECT_EQ(angle[1], -angle[0]);
}

// The spin stops at each launch and comes back 0.5 s after the last one, not the first.
TEST(PlayerSpin, PausesForHalfASecondAfterTheLastOfTwoQuickTaps) {
  std::vector<std::string> o = {"Player/Bottle:RigidBody.useGravity=false",
                                "Player/Bottle:PlayerController.gravity=0",
                                "Player/Bottle:RigidBody.angularDrag=0"};
  Duel duel(Tuned(Join(o, NoBotShots())));
  duel.Start();
  duel.Frames(1);
  duel.Place(duel.player(), {-2, 2, 0});
  duel.Down();
  duel.Frames(1);
  duel.Up();
  duel.Frames(5);
  duel.Down();
  duel.Frames(1);
  const double secondTap = engine::Time::Now();
  const float still = TiltOf(duel.player());

  // Just before 0.5 s the bottle has not turned; 0.5 s after the first tap counted nothing.
  while (engine::Time::Now() - secondTap < 0.5 - 1.5 / 60) {
    duel.Frames(1);
    ASSERT_NEAR(TiltOf(duel.player()), still, 1e-4) << "at " << engine::Time::Now() - secondTap;
  }
  duel.Seconds(3.0f / 60);
  EXPECT_GT(std::abs(TiltOf(duel.player()) - still), 2.0f);
}

}  // namespace
}  // namespace duel_test
