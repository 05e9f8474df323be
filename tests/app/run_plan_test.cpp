#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/replay_header.h"
#include "app/run_plan.h"
#include "support/temp_dir_support.h"

namespace {

std::optional<app::RunPlan> Plan(const std::vector<std::string>& args) {
  return app::PlanRun(app::ParseOptions(args));
}

// How long a run goes, on which clock, with which seed, and whether window play keeps a replay
// of its own: all decided from the command line before anything starts.
TEST(RunPlan, StopClockSeedAndOwnRecordFollowTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::optional<long> frames;
    std::optional<double> seconds;
    bool realClock;
    bool recordsByDefault;
  };
  const Case cases[] = {
      // Headless: ten minutes of game time unless told otherwise.
      {{"--headless"}, std::nullopt, 600.0, false, false},
      {{"--headless", "--frames", "5"}, 5L, std::nullopt, false, false},
      {{"--headless", "--seconds", "3"}, std::nullopt, 3.0, false, false},
      // A person playing: open-ended, real time, recorded.
      {{}, std::nullopt, std::nullopt, true, true},
      {{"--seed", "9"}, std::nullopt, std::nullopt, true, true},
      // A screenshot is of one frame on the virtual clock, unless told how long to run.
      {{"--screenshot", "f.png"}, 1L, std::nullopt, false, false},
      {{"--screenshot", "f.png", "--until-finished"}, std::nullopt, std::nullopt, false, false},
      // Scripted, timed or explicitly unrecorded runs keep no replay of their own.
      {{"--frames", "3"}, 3L, std::nullopt, true, false},
      {{"--autoplay"}, std::nullopt, std::nullopt, true, false},
      {{"--input", "taps.txt"}, std::nullopt, std::nullopt, true, false},
      {{"--no-record"}, std::nullopt, std::nullopt, true, false},
      {{"--record", "r.sdr"}, std::nullopt, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args)
      line += a + " ";
    SCOPED_TRACE(line);
    const std::optional<app::RunPlan> plan = Plan(c.args);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->frames, c.frames);
    EXPECT_EQ(plan->seconds, c.seconds);
    EXPECT_EQ(plan->realClock, c.realClock);
    EXPECT_EQ(plan->recordsByDefault, c.recordsByDefault);
    EXPECT_EQ(plan->scene, app::DefaultScenePath());
  }
  EXPECT_EQ(Plan({"--headless", "--screen", "720x1280"})->screen, glm::ivec2(720, 1280));
  // The window's screen is its own, and each start is a new duel but for a given seed or a
  // screenshot.
  EXPECT_EQ(Plan({})->screen, glm::ivec2(0));
  EXPECT_NE(Plan({})->seed, 1u);
  EXPECT_EQ(Plan({"--seed", "9"})->seed, 9u);
  EXPECT_EQ(Plan({"--screenshot", "f.png"})->seed, 1u);
}

// A replay's run starts from what its header holds, in place of the options' defaults, and ends
// with the replay's last frame; the options are left as they were given.
TEST(RunPlan, AReplayGivesTheRunItsSeedScreenAndOverrides) {
  test_support::TempDir dir;
  app::ReplayHeader h;
  h.version = app::GameVersion();
  h.seed = 77;
  h.sceneHash = app::SceneFileHash(app::DefaultScenePath());
  h.screenWidth = 720;
  h.screenHeight = 1280;
  h.overrides = {"GameManager:GameManager.m_MaxHealth=50"};
  test_support::WriteText(dir / "r.sdr", h.ToJson().dump() + "\n{\"f\":1,\"dt\":0.0166}\n");
  for (const char* mode : {"--headless", "--speed=2"}) {
    SCOPED_TRACE(mode);
    const app::Options options = app::ParseOptions({mode, "--replay", dir / "r.sdr"});
    const std::optional<app::RunPlan> plan = app::PlanRun(options);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->seed, 77u);
    EXPECT_EQ(plan->screen, glm::ivec2(720, 1280));
    ASSERT_EQ(plan->overrides.size(), 1u);
    EXPECT_EQ(plan->overrides[0].field, "m_MaxHealth");
    EXPECT_EQ(plan->overrides[0].value, "50");
    EXPECT_FALSE(plan->seconds);
    EXPECT_FALSE(plan->recordsByDefault);
    ASSERT_TRUE(plan->replay);
    EXPECT_EQ(plan->replay->frameCount(), 1);
    EXPECT_EQ(options.seed, 1u);
    EXPECT_EQ(options.screenWidth, 1080);
    EXPECT_TRUE(options.overrides.empty());
  }
}

}  // namespace
