#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "duel_support.h"
#include "engine/core/time.h"

namespace duel_test {
namespace {

constexpr double kFrame = 1.0 / 60;

float TiltOf(const Bottle& bottle) {
  glm::vec3 up = bottle.rigidbody->rotation() * glm::vec3(0, 1, 0);
  return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
}

// Nobody can be hurt, so a long run keeps the schedule going from start to end.
std::vector<std::string> Harmless() {
  return {"Player/Bottle:PlayerController.maxDamage=0", "Bot/Bottle:BotController.maxDamage=0"};
}

struct Shot {
  double time;
  int burst;  // index of the burst it belongs to (0: the one Init drew)
  bool held;  // the bot sat low and tilted at some frame since the previous shot
};

// A minute and a half of the real arena, the bot free to fly: every shot and every burst drawn.
TEST(BotSchedule, BurstsOfTwoToFourAtTheirIntervalsOverALongRun) {
  Duel duel(Harmless(), 7);
  duel.Frames(1);
  std::vector<int> sizes = {duel.bot().ShotsLeft()};
  duel.Start();
  std::vector<double> draws;
  std::vector<Shot> shots;
  bool held = false;
  while (engine::Time::Now() < 90) {
    const int shotsBefore = duel.bot().Shots();
    const int burstsBefore = duel.bot().Bursts();
    duel.Frames(1);
    const BotController& bot = duel.bot();
    ASSERT_LE(bot.Shots() - shotsBefore, 1) << "two shots in one frame";
    if (bot.Shots() > shotsBefore) {
      shots.push_back({engine::Time::Now(), static_cast<int>(draws.size()), held});
      held = false;
    }
    if (bot.Bursts() > burstsBefore) {
      ASSERT_EQ(bot.Bursts() - burstsBefore, 1);
      draws.push_back(engine::Time::Now());
      sizes.push_back(bot.ShotsLeft());
    }
    held = held || (bot.rigidbody->position().y <= 3 && TiltOf(bot) > 60);
  }
  ASSERT_GE(draws.size(), 15u);

  for (int size : sizes) {
    EXPECT_GE(size, 2);
    EXPECT_LE(size, 4);
  }
  EXPECT_EQ(std::set<int>(sizes.begin(), sizes.end()), (std::set<int>{2, 3, 4}));

  // Every burst is used up: its shots are the ones counted between its draw and the next.
  for (std::size_t b = 0; b + 1 < sizes.size(); ++b) {
    EXPECT_EQ(std::count_if(shots.begin(), shots.end(),
                            [&](const Shot& s) { return s.burst == static_cast<int>(b); }),
              sizes[b])
        << "burst " << b;
  }

  // Within a burst, shots are more than 0.1 s apart and at most a frame later than 0.5 s,
  // unless the bot was holding its fire.
  int checked = 0;
  for (std::size_t i = 1; i < shots.size(); ++i) {
    const double gap = shots[i].time - shots[i - 1].time;
    const bool sameBurst = shots[i].burst == shots[i - 1].burst;
    if (!sameBurst && shots[i].burst != 1)
      continue;
    EXPECT_GT(gap, 0.1) << "shot " << i;
    if (!shots[i].held) {
      EXPECT_LE(gap, 0.5 + 2 * kFrame) << "shot " << i;
      ++checked;
    }
  }
  EXPECT_GT(checked, 30);

  // The second burst comes right after the first is spent; each later one 2 to 4 s after the
  // previous was drawn, or straight after its last shot if that burst ran longer.
  auto lastShotOf = [&](int burst) {
    double t = 0;
    for (const Shot& s : shots) {
      if (s.burst == burst)
        t = s.time;
    }
    return t;
  };
  EXPECT_LE(draws[0] - lastShotOf(0), kFrame + 1e-9);
  for (std::size_t k = 1; k < draws.size(); ++k) {
    const double since = draws[k] - draws[k - 1];
    EXPECT_GT(since, 2.0) << "burst " << k + 1;
    EXPECT_LE(draws[k], std::max(draws[k - 1] + 4 + 2 * kFrame, lastShotOf(k) + 2 * kFrame))
        << "burst " << k + 1;
  }
}

struct HoldCase {
  float height;
  float tilt;
  bool counted;   // a shot is counted off
  bool launched;  // and the bot moves
};

class BotShotRules : public ::testing::TestWithParam<HoldCase> {};

// Low and tilted the bot waits; near the arena top it spends the shot without moving.
TEST_P(BotShotRules, HoldsLowAndTiltedAndSpendsNearTheTop) {
  const HoldCase& c = GetParam();
  Duel duel(StillBottle("Bot"));
  duel.Start();
  duel.Place(duel.bot(), {2, c.height, 0}, c.tilt);
  duel.Frames(12);
  EXPECT_EQ(duel.bot().Shots() > 0, c.counted);
  EXPECT_EQ(duel.bot().Launches() > 0, c.launched);
  if (!c.counted) {
    // Turned to 60 degrees, the waiting shot goes at once.
    duel.Place(duel.bot(), {2, c.height, 0}, 59);
    duel.Frames(2);
    EXPECT_EQ(duel.bot().Shots(), 1);
    EXPECT_EQ(duel.bot().Launches(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bot, BotShotRules,
    ::testing::Values(HoldCase{2, 70, false, false}, HoldCase{2, 59, true, true},
                      HoldCase{2.95f, -61, false, false}, HoldCase{3.5f, 70, true, true},
                      HoldCase{3.5f, 180, true, true}, HoldCase{13.5f, 0, true, true},
                      HoldCase{14, 0, true, false}, HoldCase{15, 0, true, false}));

// The shot angle's size is how far the launch turns from the bot's up axis towards the player:
// an upright bot leaves leaning towards the player, whichever way the angle was stepped (away from
// a side wall, or drawn in mid-arena), and one pointing nearly at the player leaves straight at it.
TEST(BotShotAngle, TurnsTheLaunchTowardsThePlayerByItsSize) {
  struct Case {
    const char* what;
    glm::vec3 bot, player;
    float towards;  // the turn to the player when it is within the angle, else 0
  };
  const Case cases[] = {
      {"near the right wall, player on the floor to the left", {4.5f, 6, 0}, {-3, 1.2f, 0}, 0},
      {"near the left wall, player on the floor to the right", {-4.5f, 6, 0}, {3, 1.2f, 0}, 0},
      {"mid-arena, player high on the left", {0, 6, 0}, {-4, 12, 0}, 0},
      {"mid-arena, player high on the right", {0, 6, 0}, {4, 12, 0}, 0},
      {"player nearly straight above", {0, 4, 0}, {1, 14, 0}, -5.71f},
  };
  std::vector<std::string> still = StillBottle("Bot");
  for (const std::string& o : StillBottle("Player"))
    still.push_back(o);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Duel duel(still);
    duel.Start();
    duel.Place(duel.bot(), c.bot);
    duel.Place(duel.player(), c.player);
    for (int i = 0; i < 120 && duel.bot().Launches() == 0; ++i)
      duel.Steps(1);
    ASSERT_EQ(duel.bot().Launches(), 1);
    const float size = std::abs(duel.bot().ShootAngle());
    EXPECT_NEAR(size, duel.bot().angleIncrement, 1e-3f);
    const glm::vec3 v = duel.body(duel.bot()).velocity();
    const float leaves = glm::degrees(std::atan2(-v.x, v.y));  // counter-clockwise from up
    const float expected = c.towards != 0 ? c.towards : (c.player.x < c.bot.x ? size : -size);
    EXPECT_NEAR(leaves, expected, 1.5f);
  }
}

// Spent shots do not pause the spin: near the top the bot turns without a break.
TEST(BotShotRulesSpin, SpentShotsKeepTheSpinGoing) {
  std::vector<std::string> o = StillBottle("Bot");
  o.pop_back();  // keep the spin
  Duel duel(o);
  duel.Start();
  duel.Place(duel.bot(), {2, 15, 0});
  duel.Seconds(0.6f);
  int paused = 0;
  float last = TiltOf(duel.bot());
  const int shots = duel.bot().Shots();
  for (int i = 0; i < 300; ++i) {
    duel.Frames(1);
    const float now = TiltOf(duel.bot());
    paused += now == last;
    last = now;
  }
  EXPECT_GT(duel.bot().Shots(), shots);
  EXPECT_EQ(duel.bot().Launches(), 0);
  // Only the frames without a physics step (one in six at 60 frames and 50 steps a second).
  EXPECT_LE(paused, 60);
}

}  // namespace
}  // namespace duel_test
