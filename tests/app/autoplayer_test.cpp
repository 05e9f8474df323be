#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "app/duel_state.h"
#include "app/run_loop.h"
#include "app/run_setup.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "support/services_support.h"

namespace {

// Degrees between the player's up axis and the line to the bot, in the plane of the duel.
float AimDegrees(const app::DuelSnapshot& s) {
  const glm::vec2 toBot(s.bot.pos.x - s.player.pos.x, s.bot.pos.y - s.player.pos.y);
  const glm::vec2 up(s.player.up.x, s.player.up.y);
  const float cosine = glm::dot(glm::normalize(toBot), glm::normalize(up));
  return glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
}

// The built-in player's rule, checked on every frame of a whole duel against the state it saw
// before the frame: one tap to start; then a tap exactly when the bottle points at the bot and
// the last tap is old enough; each press released in the next frame; nothing after the finish.
TEST(Autoplayer, TapsToStartThenWhenAimedAndNeverMoreOftenThanItsGap) {
  test_support::Services services;
  services.settings();
  engine::Random::Seed(7);
  engine::Screen::SetSize(1080, 1920);
  std::unique_ptr<engine::SceneRunner> runner =
      app::StartScene(engine::Context::Current(), app::DefaultScenePath(), {});
  ASSERT_TRUE(runner);

  app::RunConfig config;
  config.autoplay = true;
  config.untilFinished = true;
  config.seconds = 120;
  app::DuelSnapshot before;
  double now = 0;
  config.beforeFrame = [&] {
    before = app::SnapshotDuel(runner->scene());
    now = engine::Time::Now();
    return true;
  };
  bool pressed = false;
  double lastPress = -1e9;
  int presses = 0, aimedPresses = 0, waits = 0;
  long frame = 0;
  config.afterFrame = [&](app::RunLoop&) {
    ++frame;
    bool down = false, up = false;
    for (const engine::PointerEvent& e : engine::Input::PointerEventsThisFrame()) {
      down |= e.kind == engine::PointerEvent::Kind::Down;
      up |= e.kind == engine::PointerEvent::Kind::Up;
    }
    EXPECT_EQ(up, pressed) << "frame " << frame;
    const bool due = !pressed && !before.finished && now - lastPress >= app::Autoplayer::kMinTapGap;
    if (!due || !before.started) {
      EXPECT_EQ(down, due) << "frame " << frame;
    } else {
      // Clear of the edge of the cone, where float rounding decides.
      const float aim = AimDegrees(before);
      if (aim < app::Autoplayer::kAimDegrees - 0.5f) {
        EXPECT_TRUE(down) << "frame " << frame << " aim " << aim;
      } else if (aim > app::Autoplayer::kAimDegrees + 0.5f) {
        EXPECT_FALSE(down) << "frame " << frame << " aim " << aim;
      }
      aimedPresses += down;
      waits += !down;
    }
    if (down) {
      ++presses;
      lastPress = now;
    }
    pressed = down;
    return !testing::Test::HasFailure();
  };
  app::RunLoop loop(*runner, std::move(config));
  loop.Run();
  EXPECT_TRUE(app::SnapshotDuel(runner->scene()).finished);
  EXPECT_GT(aimedPresses, 2);
  EXPECT_GT(waits, 0);
  EXPECT_EQ(presses, aimedPresses + 1);
}

}  // namespace
