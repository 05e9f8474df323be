// Every duel of the real scene ends by 120 s of play, whatever the player does: from 60 s the
// arena closes in and both bottles drain, the one behind first, and the finish is an ordinary
// win or loss.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "duel_support.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/input.h"
#include "game/game_event_system.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/sudden_death.h"
#include "presentation/ui_manager.h"

namespace duel_test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kDeadline = 120;

const SuddenDeath& Sudden() {
  return *SuddenDeath::Instance();
}

bool Finished() {
  return GameManager::Instance()->HasGameFinished();
}

// The worked times below are those of a start at 60 s after a 5 s countdown, 20 s of closing in,
// and a tick of at least 1 a second that has drained everything 50 s in, whatever the scene tunes.
std::vector<std::string> Timed(std::vector<std::string> o) {
  for (const char* value : {"startTime=60", "warningTime=5", "closeTime=20", "drainInterval=1",
                            "drainDamage=1", "drainTime=50"})
    o.push_back(std::string("SuddenDeath:SuddenDeath.") + value);
  return o;
}

// Frames until the duel is over or has run past the deadline.
void PlayOut(Duel& duel) {
  while (!Finished() && Sudden().RunningTime() <= kDeadline + 1)
    duel.Frames(1);
}

struct Player {
  const char* name;
  // Seconds between taps; 0 for one tap and then nothing.
  float period;
  // Space pressed at the start and never let go.
  bool holdsSpace = false;
};

void PrintTo(const Player& p, std::ostream* os) {
  *os << p.name;
}

class EveryDuelEnds : public ::testing::TestWithParam<Player> {};

// One duel of `p` on `seed`, to its finish and the panel after it.
void PlayAndFinish(const Player& p, uint64_t seed) {
  Duel duel({}, seed);
  if (p.holdsSpace)
    engine::Input::QueueKey("Space");
  else
    duel.Down();
  duel.Frames(1);
  duel.Up();
  double nextTap = engine::Time::Now() + p.period;
  while (!Finished() && Sudden().RunningTime() <= kDeadline + 1) {
    const bool tap = p.period > 0 && engine::Time::Now() >= nextTap;
    if (tap) {
      duel.Down();
      nextTap += p.period;
    }
    duel.Frames(1);
    if (tap)
      duel.Up();
  }
  ASSERT_TRUE(Finished()) << "still running after " << Sudden().RunningTime() << " s";
  EXPECT_LT(Sudden().RunningTime(), kDeadline);

  // The loser broke as any bottle does, and the usual panel follows.
  const GameManager& game = *GameManager::Instance();
  const Bottle& loser = game.PlayerWon() ? static_cast<const Bottle&>(duel.bot()) : duel.player();
  EXPECT_EQ(loser.HitPoints(), 0);
  EXPECT_TRUE(loser.brokenBottle->activeInHierarchy());
  duel.Seconds(UIManager::Instance()->finishDelay + 0.1f);
  const std::vector<std::string> panels = UIManager::Instance()->ShownPanels();
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels.front(), game.PlayerWon() ? "gameWinMenu" : "gameLoseMenu");
}

TEST_P(EveryDuelEnds, ByTwoMinutesOfPlayWithAnOrdinaryFinish) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    PlayAndFinish(GetParam(), seed);
  }
}

INSTANTIATE_TEST_SUITE_P(Players, EveryDuelEnds,
                         ::testing::Values(Player{"NoTaps", 0}, Player{"Every0_05s", 0.05f},
                                           Player{"Every0_3s", 0.3f}, Player{"Every0_5s", 0.5f},
                                           Player{"Every2s", 2.0f}, Player{"HeldSpace", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bottles that never meet: no shots, no launches. Only the drain decides.
struct Standing {
  const char* name;
  int playerHp;
  int botHp;
  // Hit points each has lost before the sudden death.
  int playerBehind;
  int botBehind;
  bool playerWins;
  // The tick that finishes it, in seconds after the start, and what the other bottle keeps.
  double finishAt;
  int survivorHp;
};

void PrintTo(const Standing& s, std::ostream* os) {
  *os << s.name;
}

class TheDrain : public ::testing::TestWithParam<Standing> {};

TEST_P(TheDrain, BreaksTheBottleBehindFirstAndTheBotWinsATie) {
  const Standing& s = GetParam();
  Duel duel(Timed({"Bot/Bottle:BotController.burstRange=[0,0]",
                   "Player/Bottle:PlayerController.maxHitPoints=" + std::to_string(s.playerHp),
                   "Bot/Bottle:BotController.maxHitPoints=" + std::to_string(s.botHp)}));
  std::vector<std::string> events;
  Mirthwell::GameEventSystem::SetRaiseObserver(
      [&](std::string_view name) { events.emplace_back(name); });
  duel.Frames(1);
  duel.Start();
  duel.player().ApplyDamage(s.playerBehind);
  duel.bot().ApplyDamage(s.botBehind);
  PlayOut(duel);
  Mirthwell::GameEventSystem::SetRaiseObserver(nullptr);

  ASSERT_TRUE(Finished());
  EXPECT_EQ(GameManager::Instance()->PlayerWon(), s.playerWins);
  EXPECT_EQ(events, (std::vector<std::string>{"GameStart", s.playerWins ? "GameWin" : "GameLose"}));
  EXPECT_NEAR(Sudden().RunningTime(), s.finishAt, kFrame);
  const Bottle& survivor = s.playerWins ? static_cast<const Bottle&>(duel.player()) : duel.bot();
  EXPECT_EQ(survivor.HitPoints(), s.survivorHp);
  // A drain tick is no hit.
  EXPECT_EQ(duel.player().Hits(), 0);
  EXPECT_EQ(duel.bot().Hits(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Standings, TheDrain,
    ::testing::Values(
        // Level: both lose one a second; the player's goes first on the 30th.
        Standing{"Level", 30, 30, 0, 0, false, 90, 1},
        Standing{"BotBehind", 30, 30, 0, 1, true, 89, 2},
        Standing{"PlayerBehind", 30, 30, 1, 0, false, 89, 2},
        // More than a second's point each: the drain quickens to take all by 50 s in, two a tick.
        Standing{"ManyHitPoints", 100, 100, 0, 0, false, 110, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SuddenDeath, TheBannerCountsDownThenTheArenaClosesIn) {
  Duel duel(Timed(NoBotShots()));
  const engine::Text& banner = *Sudden().banner;
  const LevelManager& level = *LevelManager::Instance();
  const float rightX = level.right->transform().position().x;
  const float ceilingY = level.top->transform().position().y;
  duel.Start();
  auto at = [&](double seconds) {
    while (Sudden().RunningTime() < seconds)
      duel.Frames(1);
  };

  at(54.9);
  EXPECT_FALSE(banner.gameObject().activeInHierarchy());
  EXPECT_FALSE(Sudden().HasStarted());
  at(55.1);
  EXPECT_TRUE(banner.gameObject().activeInHierarchy());
  EXPECT_EQ(banner.text, "SUDDEN DEATH IN 5");
  at(59.5);
  EXPECT_EQ(banner.text, "SUDDEN DEATH IN 1");
  EXPECT_EQ(level.right->transform().position().x, rightX);
  EXPECT_EQ(level.top->transform().position().y, ceilingY);
  EXPECT_EQ(duel.player().HitPoints(), duel.player().maxHitPoints) << "drained before the start";

  at(60);
  EXPECT_TRUE(Sudden().HasStarted());
  EXPECT_EQ(banner.text, "SUDDEN DEATH");
  EXPECT_TRUE(Sudden().closing->activeInHierarchy());
  // Closed in once the closing time is over, and no further.
  at(80.5);
  EXPECT_NEAR(level.right->transform().position().x, rightX * Sudden().closedSpan, 1e-4);
  EXPECT_EQ(level.left->transform().position().x, -level.right->transform().position().x);
  EXPECT_NEAR(level.top->transform().position().y, ceilingY - Sudden().ceilingDrop, 1e-4);
  EXPECT_NEAR(level.top->transform().localScale().x, 2 * rightX * Sudden().closedSpan + 1, 1e-4);

  PlayOut(duel);
  duel.Frames(1);
  EXPECT_FALSE(banner.gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace duel_test
