#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "duel_support.h"
#include "game/game_event_system.h"
#include "game/game_manager.h"

namespace duel_test {
namespace {

// Both bottles hold still unless a test moves them, and the bot fires nothing.
std::vector<std::string> Quiet(std::vector<std::string> extra = {}) {
  std::vector<std::string> o = StillBottle("Player");
  for (const std::string& s : StillBottle("Bot"))
    o.push_back(s);
  for (const std::string& s : NoBotShots())
    o.push_back(s);
  // The worked values are those of 30 hit points, 10 at most a hit, full strength at 30 and a
  // fifth back to a striking head, whatever the scene tunes.
  for (const char* bottle : {"Player/Bottle:PlayerController.", "Bot/Bottle:BotController."}) {
    for (const char* value :
         {"maxHitPoints=30", "maxDamage=10", "maxDamageSpeed=30", "selfHeadDamageRatio=0.2"})
      o.push_back(std::string(bottle) + value);
  }
  // Frictionless zones, so bodies sliding past each other keep their speeds through the contact.
  for (const char* zone : {"Player/Bottle/Model/Body", "Bot/Bottle/Model/Body"})
    o.push_back(std::string(zone) + ":BoxCollider.friction=0");
  o.insert(o.end(), extra.begin(), extra.end());
  return o;
}

// Steps until the first exchange has cost either bottle hit points (or a second has passed),
// one physics step at a time so that a rebound cannot add a second exchange.
void UntilHit(Duel& duel) {
  const int player = duel.player().HitPoints();
  const int bot = duel.bot().HitPoints();
  for (int i = 0; i < 50; ++i) {
    if (duel.player().HitPoints() != player || duel.bot().HitPoints() != bot)
      return;
    duel.Steps(1);
  }
}

// A bottle's height from its centre to the top of its head, and to the bottom of its body.
constexpr float kHalfHeight = 1.2f;

struct HeadCase {
  bool botStrikes;  // the bot's head hits the player's body, else the other way round
  float speed;      // the striker's speed straight up; the struck bottle is at rest
  int struckLoses;
  int strikerLoses;
};

class HeadExchange : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HeadExchange, CostsByTheRelativeSpeedBothWays) {
  const HeadCase& c = GetParam();
  Duel duel(Quiet());
  duel.Start();
  duel.Frames(1);
  Bottle& striker = c.botStrikes ? static_cast<Bottle&>(duel.bot()) : duel.player();
  Bottle& struck = c.botStrikes ? static_cast<Bottle&>(duel.player()) : duel.bot();
  duel.Place(struck, {0, 10, 0});
  duel.Place(striker, {0, 10 - 2 * kHalfHeight - 0.05f, 0}, 0, {0, c.speed, 0});
  UntilHit(duel);
  EXPECT_EQ(30 - struck.HitPoints(), c.struckLoses);
  EXPECT_EQ(30 - striker.HitPoints(), c.strikerLoses);
  EXPECT_EQ(striker.Hits(), 1);
  // The liquid shows what is left from the next frame on.
  duel.Frames(1);
  EXPECT_FLOAT_EQ(struck.liquidVolume->level, struck.HitPoints() / 30.0f);
}

// The worked values: 10 at full strength (30 and more), halves rounded to even.
INSTANTIATE_TEST_SUITE_P(WorkedValues, HeadExchange,
                         ::testing::Values(HeadCase{false, 7.5f, 2, 0}, HeadCase{false, 15, 5, 1},
                                           HeadCase{false, 22.5f, 8, 2}, HeadCase{false, 30, 10, 2},
                                           HeadCase{false, 33, 10, 2}, HeadCase{true, 22.5f, 8, 2},
                                           HeadCase{true, 31, 10, 2}));

struct BodyCase {
  float playerSpeed;
  float botSpeed;
  int botLoses;
  int playerLoses;
};

class BodyExchange : public ::testing::TestWithParam<BodyCase> {};

// Side by side, sliding past each other: each body suffers the other's speed, settled once.
// They start overlapping by a hair, enough for a contact, too little for the push apart to
// change a speed by a rounding step.
TEST_P(BodyExchange, EachBottleSuffersTheOthersSpeed) {
  const BodyCase& c = GetParam();
  Duel duel(Quiet());
  duel.Start();
  duel.Frames(1);
  duel.Place(duel.player(), {-0.39999f, 8, 0}, 0, {0, c.playerSpeed, 0});
  duel.Place(duel.bot(), {0.39999f, 8, 0}, 0, {0, c.botSpeed, 0});
  UntilHit(duel);
  EXPECT_EQ(30 - duel.bot().HitPoints(), c.botLoses);
  EXPECT_EQ(30 - duel.player().HitPoints(), c.playerLoses);
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, BodyExchange,
                         ::testing::Values(BodyCase{15, 0, 5, 0}, BodyCase{7.5f, 22.5f, 2, 6},
                                           BodyCase{0, 35, 0, 8}));

// A player's head hit that kills the bot: the player pays nothing, the bot is knocked on, the
// shake and the spark still come, and the duel is won.
TEST(HeadExchangeFinish, AKillingBlowCostsTheStrikerNothing) {
  Duel duel(Quiet());
  duel.Start();
  duel.Frames(1);
  duel.bot().ApplyDamage(27);
  duel.Place(duel.bot(), {0, 10, 0});
  duel.Place(duel.player(), {0, 10 - 2 * kHalfHeight - 0.05f, 0}, 0, {0, 15, 0});
  engine::Animator& shake = *duel.player().camAnim;
  const auto sparksShowing = [&duel] {
    return std::count_if(duel.scene().roots().begin(), duel.scene().roots().end(),
                         [](const engine::SceneObject* o) {
                           return o->name() == "HitSpark" && o->activeInHierarchy();
                         });
  };
  ASSERT_EQ(sparksShowing(), 0);
  // When "GameWin" goes out, the pieces must already be loose.
  std::vector<bool> looseAtWin;
  Mirthwell::GameEventSystem::SetRaiseObserver([&](std::string_view name) {
    if (name != "GameWin")
      return;
    for (engine::Transform* piece : duel.bot().brokenBottle->transform().children())
      looseAtWin.push_back(!piece->object().GetComponent<engine::RigidBody>()->isKinematic &&
                           piece->object().activeInHierarchy());
  });
  UntilHit(duel);
  Mirthwell::GameEventSystem::SetRaiseObserver({});

  EXPECT_EQ(duel.bot().HitPoints(), 0);
  EXPECT_EQ(duel.player().HitPoints(), 30);
  EXPECT_TRUE(GameManager::Instance()->HasGameFinished());
  EXPECT_TRUE(GameManager::Instance()->PlayerWon());
  EXPECT_GT(duel.body(duel.bot()).velocity().y, 5.0f);
  EXPECT_EQ(shake.currentState(), "cs");
  EXPECT_EQ(sparksShowing(), 1);
  EXPECT_EQ(looseAtWin, std::vector<bool>(10, true));
  // The pieces leave with the bottle's velocity of the moment it broke, the bar reads empty.
  for (engine::Transform* piece : duel.bot().brokenBottle->transform().children())
    EXPECT_EQ(piece->object().GetComponent<engine::RigidBody>()->velocity(),
              duel.body(duel.bot()).velocity());
  EXPECT_EQ(duel.bot().healthBar->HealthAmount(), 0.0f);
  EXPECT_FALSE(duel.bot().origBottle->activeSelf());

  // Later contacts and damage change nothing, and both bars are gone.
  duel.player().ApplyDamage(50);
  duel.Frames(30);
  EXPECT_EQ(duel.player().HitPoints(), 30);
  EXPECT_FALSE(duel.player().healthBar->gameObject().activeSelf());
  EXPECT_FALSE(duel.bot().healthBar->gameObject().activeSelf());
}

// A zero-damage call still pulses and shakes: the player's share of a slow head hit rounds to 0.
TEST(HeadExchangeFinish, ZeroDamageStillPulsesAndShakes) {
  Duel duel(Quiet());
  duel.Start();
  duel.Frames(1);
  duel.Place(duel.bot(), {0, 10, 0});
  duel.Place(duel.player(), {0, 10 - 2 * kHalfHeight - 0.05f, 0}, 0, {0, 7.5f, 0});
  duel.TakeHaptics();
  UntilHit(duel);
  ASSERT_EQ(duel.player().HitPoints(), 30);
  std::vector<engine::HapticPreset> pulses = duel.TakeHaptics();
  EXPECT_EQ(std::count(pulses.begin(), pulses.end(), engine::HapticPreset::MediumImpact), 1);
}

// Walls deal no damage, and nothing does before the game has started.
TEST(HeadExchangeFinish, WallsAndAnIdleGameCostNothing) {
  {
    Duel duel(Quiet());
    duel.Start();
    duel.Frames(1);
    duel.Place(duel.player(), {-4.5f, 8, 0}, 90, {-20, 0, 0});
    duel.Frames(30);
    EXPECT_EQ(duel.player().HitPoints(), 30);
  }
  {
    Duel duel(Quiet());
    duel.Frames(1);
    duel.Place(duel.bot(), {0, 10, 0});
    duel.Place(duel.player(), {0, 10 - 2 * kHalfHeight - 0.05f, 0}, 0, {0, 25, 0});
    duel.Frames(30);
    EXPECT_EQ(duel.bot().HitPoints(), 30);
    EXPECT_EQ(duel.player().HitPoints(), 30);
  }
}

}  // namespace
}  // namespace duel_test
