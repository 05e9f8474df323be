// The pause of window play through the real scene: Back and a lost focus stop game time in a
// running duel and show the pause panel, which takes every press until it resumes or quits.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/duel_state.h"
#include "app/pause_control.h"
#include "duel/bot_controller.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/rect_transform.h"
#include "game/registration_list.h"
#include "presentation/pause_menu.h"
#include "support/services_support.h"

namespace {

class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mirthwell::RegisterGameTypes();
    engine::Random::Seed(7);
    engine::Screen::SetSize(540, 960);
    services.settings();
    runner = std::make_unique<engine::SceneRunner>(
        std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json",
        std::vector<engine::FieldOverride>{});
  }
  void TearDown() override { runner.reset(); }
  engine::Scene& scene() { return runner->scene(); }
  // One window frame: the frame, then what its keys and the focus mean; false means quit.
  bool Frame(bool focusLost = false) {
    runner->Frame(1.0f / 60.0f);
    return app::PauseControl::AfterFrame(scene(), focusLost);
  }
  bool Key(const char* name) {
    engine::Input::QueueKey(name);
    return Frame();
  }
  void Tap(glm::vec2 at) {
    engine::Input::QueuePointer({engine::PointerEvent::Kind::Down, 0, at});
    Frame();
    engine::Input::QueuePointer({engine::PointerEvent::Kind::Up, 0, at});
    Frame();
  }
  glm::vec2 CentreOf(const char* path) {
    const glm::vec4 r = scene().Find(path)->GetComponent<engine::RectTransform>()->ScreenRect();
    return {r.x + r.z / 2, r.y + r.w / 2};
  }
  bool PanelShown() { return scene().Find("Canvas/pauseMenu")->activeInHierarchy(); }
  void StartDuel() {
    Frame();
    Tap({270, 300});
    for (int i = 0; i < 30; ++i)
      Frame();
    ASSERT_EQ(app::SnapshotDuel(scene()).panels,
              (std::vector<std::string>{"inputCanvas", "hudMenu"}));
  }

  test_support::Services services;
  std::unique_ptr<engine::SceneRunner> runner;
};

TEST_F(PauseTest, BackOnTheMainMenuQuitsAndPausesNothing) {
  Frame();
  for (const char* key : {"Escape", "AC Back"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(Key(key));
    EXPECT_FALSE(app::PauseControl::Paused());
    EXPECT_FALSE(PanelShown());
  }
  // A lost focus on the menu has nothing to stop.
  EXPECT_TRUE(Frame(true));
  EXPECT_FALSE(app::PauseControl::Paused());
}

TEST_F(PauseTest, PausedGameTimeStandsStillAndPressesReachOnlyThePanel) {
  StartDuel();
  ASSERT_TRUE(Key("Escape"));
  ASSERT_TRUE(app::PauseControl::Paused());
  EXPECT_TRUE(PanelShown());
  const double pausedAt = engine::Time::Now();
  const app::DuelSnapshot before = app::SnapshotDuel(scene());
  const engine::Json launches = app::SummarizeDuel(scene()).bot["launches"];
  // Long enough for the bot's next burst and any ease of the bottles; taps on the dimmed duel
  // launch nothing.
  for (int i = 0; i < 300; ++i) {
    if (i % 40 == 0)
      Tap({270, 150});
    else
      Frame();
  }
  const app::DuelSnapshot after = app::SnapshotDuel(scene());
  EXPECT_EQ(engine::Time::Now(), pausedAt);
  EXPECT_EQ(after.player.pos, before.player.pos);
  EXPECT_EQ(after.bot.pos, before.bot.pos);
  EXPECT_EQ(after.player.launches, before.player.launches);
  EXPECT_EQ(app::SummarizeDuel(scene()).bot["launches"], launches);
  EXPECT_TRUE(app::PauseControl::Paused());

  // Escape again resumes: time runs on and the duel goes on where it stood.
  ASSERT_TRUE(Key("Escape"));
  EXPECT_FALSE(app::PauseControl::Paused());
  EXPECT_FALSE(PanelShown());
  for (int i = 0; i < 30; ++i)
    Frame();
  EXPECT_NEAR(engine::Time::Now(), pausedAt + 30.0 / 60.0, 1e-6);
  EXPECT_TRUE(app::SnapshotDuel(scene()).started);
  EXPECT_FALSE(app::SnapshotDuel(scene()).finished);
}

TEST_F(PauseTest, ALostFocusPausesAndThePanelsButtonsResumeOrQuit) {
  StartDuel();
  ASSERT_TRUE(Frame(true));
  ASSERT_TRUE(app::PauseControl::Paused());
  // Losing the focus again while paused keeps the pause.
  ASSERT_TRUE(Frame(true));
  ASSERT_TRUE(app::PauseControl::Paused());
  for (int i = 0; i < 20; ++i)
    Frame();  // the panel comes in on real time while game time stands
  const double pausedAt = engine::Time::Now();
  Tap(CentreOf("Canvas/pauseMenu/ResumeButton"));
  EXPECT_FALSE(app::PauseControl::Paused());
  EXPECT_EQ(engine::Time::Now(), pausedAt);
  Frame();
  EXPECT_GT(engine::Time::Now(), pausedAt);

  ASSERT_TRUE(Key("AC Back"));
  ASSERT_TRUE(app::PauseControl::Paused());
  engine::Input::QueuePointer(
      {engine::PointerEvent::Kind::Down, 0, CentreOf("Canvas/pauseMenu/QuitButton")});
  EXPECT_TRUE(Frame());
  engine::Input::QueuePointer(
      {engine::PointerEvent::Kind::Up, 0, CentreOf("Canvas/pauseMenu/QuitButton")});
  EXPECT_FALSE(Frame()) << "quit";
}

// A duel torn down while paused (a reload) leaves the next one running.
TEST_F(PauseTest, AReloadWhilePausedStartsTheNextDuelWithTimeRunning) {
  StartDuel();
  ASSERT_TRUE(Key("Escape"));
  ASSERT_EQ(engine::Time::TimeScale(), 0);
  runner->Reload();
  EXPECT_EQ(engine::Time::TimeScale(), 1);
  EXPECT_FALSE(app::PauseControl::Paused());
}

}  // namespace
