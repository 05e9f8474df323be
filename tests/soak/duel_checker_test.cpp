// The soak is only as good as its checker: each broken rule below must be caught, and a sound
// duel must pass.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/duel_state.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_runner.h"
#include "game/registration_list.h"
#include "soak/duel_checker_support.h"
#include "soak/soak_duel_support.h"

namespace {

// A sound duel in mid-play: hit points under their maximum, both bottles inside the arena and on
// the same z of 0, neither finish panel shown. The cases below each change a fresh copy, so a
// reported failure comes from the change or the raised events. Keep it sound, or the cases that
// expect no failure break.
app::DuelSnapshot Running() {
  app::DuelSnapshot s;
  s.started = true;
  s.arenaMin = {-6, 0};
  s.arenaMax = {6, 18};
  s.player = {true, 80, 100, {-3, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  s.bot = {true, 100, 100, {3, 1, 0}, {0, 1, 0}, {1, 2, 0}};
  s.panels = {"inputCanvas", "hudMenu"};
  return s;
}

struct Case {
  const char* name;
  std::vector<const char*> events;  // raised before the frame
  std::function<void(app::DuelSnapshot&)> change;
  const char* expected;  // part of the failure, or nullptr for a sound frame
};

// The expected text matters as much as the failure itself: without it, a case could pass because
// some other rule had tripped.
TEST(DuelChecker, CatchesEachBrokenRuleInOneFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A case that leaves started true raises GameStart exactly once, unless the start is the very
  // thing it breaks; otherwise the start count would fail ahead of the rule meant. Two cases
  // bracket the slack at the walls: x = 6.2 is 0.2 past the right wall at 6 and must pass, while x
  // = -6.5 is 0.5 past the left wall at -6 and must fail.
  const std::vector<Case> cases = {
      {"running duel", {"GameStart"}, [](auto&) {}, nullptr},
      {"main menu before the first touch", {}, [](auto& s) { s.started = false; }, nullptr},
      {"graze of the right wall", {"GameStart"}, [](auto& s) { s.bot.pos.x = 6.2f; }, nullptr},
      {"finished before started",
       {},
       [](auto& s) { s.started = false, s.finished = true; },
       "finished before it started"},
      {"won while running", {"GameStart"}, [](auto& s) { s.won = true; }, "won but not finished"},
      {"two starts", {"GameStart", "GameStart"}, [](auto&) {}, "raised 2 times"},
      {"started without the event", {}, [](auto&) {}, "started is true after 0"},
      {"win and lose",
       {"GameStart", "GameWin", "GameLose"},
       [](auto& s) { s.finished = s.won = true; },
       "1 \"GameWin\" and 1 \"GameLose\""},
      {"finished without an event",
       {"GameStart"},
       [](auto& s) { s.finished = true; },
       "finished/won true/false"},
      {"lost but flagged won",
       {"GameStart", "GameLose"},
       [](auto& s) { s.finished = s.won = true; },
       "finished/won true/true"},
      {"hp above max", {"GameStart"}, [](auto& s) { s.player.hp = 101; }, "player hp 101"},
      {"hp below zero", {"GameStart"}, [](auto& s) { s.bot.hp = -1; }, "bot hp -1"},
      {"hp not a number",
       {"GameStart"},
       [nan](auto& s) { s.bot.hp = nan; },
       "bot bottle not finite"},
      {"position not a number",
       {"GameStart"},
       [nan](auto& s) { s.player.pos.y = nan; },
       "player bottle not finite"},
      {"velocity infinite",
       {"GameStart"},
       [inf](auto& s) { s.bot.vel.x = inf; },
       "bot bottle not finite"},
      {"through the left wall",
       {"GameStart"},
       [](auto& s) { s.player.pos.x = -6.5f; },
       "player bottle left the arena"},
      {"below the floor",
       {"GameStart"},
       [](auto& s) { s.bot.pos.y = -0.5f; },
       "bot bottle left the arena"},
      {"through the ceiling",
       {"GameStart"},
       [](auto& s) { s.bot.pos.y = 18.5f; },
       "bot bottle left the arena"},
      {"out of its plane",
       {"GameStart"},
       [](auto& s) { s.player.pos.z = 1; },
       "player bottle left its plane"},
      {"win panel while running",
       {"GameStart"},
       [](auto& s) { s.panels = {"gameWinMenu"}; },
       "before the finish"},
      {"lose panel after a win",
       {"GameStart", "GameWin"},
       [](auto& s) { s.finished = s.won = true, s.panels = {"gameLoseMenu"}; },
       "gameLoseMenu shown after a win"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new checker for each case, since it carries event counts, the plane and any failure from
    // one frame to the next.
    soak::DuelChecker checker;
    // A first frame on the main menu fixes the bottles' plane.
    app::DuelSnapshot menu = Running();
    // Not started, to match the zero GameStart events raised so far.
    menu.started = false;
    // ASSERT leaves the whole test, not just this case: if the sound menu frame is refused, no
    // later result means anything.
    ASSERT_TRUE(checker.AfterFrame(menu, 0)) << checker.failure();
    // Raised between the two frames, so the frame at time 1 is the first one judged against these
    // counts.
    for (const char* e : c.events)
      checker.OnEvent(e);
    app::DuelSnapshot s = Running();
    c.change(s);
    const bool ok = checker.AfterFrame(s, 1);
    if (!c.expected) {
      EXPECT_TRUE(ok) << checker.failure();
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(checker.failure().find(c.expected), std::string::npos) << checker.failure();
    }
  }
}

// The finish is first seen at 10 s, and the checker is then probed 0.1 s before and 0.1 s after
// the allowed wait runs out. Both runs are identical up to the first probe; only the one whose
// panel appears may pass the second.
TEST(DuelChecker, WantsTheFinishPanelInTime) {
  for (const bool panelShows : {true, false}) {
    SCOPED_TRACE(panelShows ? "panel shows" : "panel never shows");
    soak::DuelChecker checker;
    checker.OnEvent("GameStart");
    checker.OnEvent("GameLose");
    app::DuelSnapshot s = Running();
    s.finished = true;
    ASSERT_TRUE(checker.AfterFrame(s, 10));
    // No panel is up yet in either run, and that must still be accepted.
    EXPECT_TRUE(checker.AfterFrame(s, 10 + soak::DuelChecker::kFinishPanelWait - 0.1));
    if (panelShows)
      s.panels = {"gameLoseMenu"};
    EXPECT_EQ(checker.AfterFrame(s, 10 + soak::DuelChecker::kFinishPanelWait + 0.1), panelShows)
        << checker.failure();
    // The verdict at the end must agree with the last frame's: a missing panel may not be forgiven
    // once the duel stops.
    EXPECT_EQ(checker.AtEnd(s, 20), panelShows);
    ASSERT_TRUE(checker.finishedAt());
    // Still the first finished frame's time, although later frames were finished too; a time that
    // moved along would keep pushing the panel's deadline back.
    EXPECT_EQ(*checker.finishedAt(), 10);
  }
}

// The broken object is a child, so the test also shows that the search goes below the top level
// and that the failure names the object by its full path.
TEST(DuelChecker, FindsAnyObjectWithABrokenPose) {
  engine::Scene scene;
  engine::SceneObject& arena = scene.CreateObject("Arena");
  engine::SceneObject& piece = scene.CreateObject("Piece", &arena.transform());
  soak::DuelChecker checker;
  // Proves that the untouched scene passes, so the failure further down can only come from the
  // changed position.
  EXPECT_TRUE(checker.CheckFinite(scene)) << checker.failure();
  // Only y is broken: one bad coordinate has to be enough.
  piece.transform().SetLocalPosition({0, std::numeric_limits<float>::quiet_NaN(), 0});
  EXPECT_FALSE(checker.CheckFinite(scene));
  EXPECT_NE(checker.failure().find("Arena/Piece pose not finite"), std::string::npos)
      << checker.failure();
}

// The arena rule is off while the snapshot finds no arena, so the real scene must give one: a box
// around both bottles' starting places, its floor below them and its ceiling above.
TEST(DuelChecker, SnapshotOfTheRealSceneFindsItsArena) {
  engine::Random::Seed(1);
  engine::Screen::SetSize(soak::kScreenWidth, soak::kScreenHeight);
  Mirthwell::RegisterGameTypes();
  engine::SceneRunner runner(soak::DuelScenePath(), {});
  runner.Frame(1.0f / 60.0f);
  const app::DuelSnapshot s = app::SnapshotDuel(runner.scene());
  ASSERT_TRUE(s.player.present && s.bot.present);
  EXPECT_LT(s.arenaMin.x, std::min(s.player.pos.x, s.bot.pos.x));
  EXPECT_GT(s.arenaMax.x, std::max(s.player.pos.x, s.bot.pos.x));
  EXPECT_LT(s.arenaMin.y, std::min(s.player.pos.y, s.bot.pos.y));
  EXPECT_GT(s.arenaMax.y, std::max(s.player.pos.y, s.bot.pos.y));
}

}  // namespace
