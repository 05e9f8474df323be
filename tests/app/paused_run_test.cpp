// A window run's frame count counts the frames drawn while paused: a duel paused for good still
// ends the run at that count. The run loop is driven as the window drives it, without a window.

#include <gtest/gtest.h>

#include <memory>

#include "app/pause_control.h"
#include "app/run_loop.h"
#include "app/run_setup.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/touch_script.h"
#include "support/services_support.h"

namespace {

TEST(PausedRun, EndsAtItsFrameCountWhilePaused) {
  test_support::Services services;
  services.settings();
  engine::Random::Seed(1);
  std::unique_ptr<engine::SceneRunner> runner =
      app::StartScene(engine::Context::Current(), app::DefaultScenePath(), {});
  ASSERT_TRUE(runner);

  constexpr long kFrames = 120;
  app::RunConfig config;
  config.frames = kFrames;
  // A tap starts the duel, and Back half a second later pauses it for the rest of the run.
  config.touches = engine::TouchScript::Parse("0.1 click 540 960\n0.5 key Escape\n", "touches");
  config.paused = &app::PauseControl::Paused;
  long drawn = 0;
  config.afterFrame = [&](app::RunLoop& loop) {
    // Stops a run that goes on past its count at once, rather than at the suite's time limit.
    if (++drawn > 2 * kFrames) {
      ADD_FAILURE() << "still running after " << drawn << " frames of " << kFrames
                    << ": the paused frames were not counted";
      return false;
    }
    return app::PauseControl::AfterFrame(loop.scene(), false);
  };
  app::RunLoop loop(*runner, std::move(config));
  const long duelFrames = loop.Run();

  EXPECT_EQ(drawn, kFrames);
  ASSERT_TRUE(app::PauseControl::Paused()) << "Back did not pause the duel";
  // Only the frames before the pause are the duel's, and its time stood still after them.
  EXPECT_GT(duelFrames, 25);
  EXPECT_LT(duelFrames, 40);
  EXPECT_NEAR(engine::Time::Now(), duelFrames / 60.0, 1e-3);
}

}  // namespace
