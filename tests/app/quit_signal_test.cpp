// SIGTERM, SIGINT and SIGHUP on a running game, in a real window and headless, end it as closing
// the window does: status 0, the summary line, the replay whole to its last frame, the settings
// as the duel left them (a win's new level, or the old one mid-duel) and the analytics written.
// A second signal while it quits ends it at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/replay_reader.h"
#include "engine/platform/analytics.h"
#include "engine/platform/settings_store.h"
#include "program_test_support.h"
#include "support/game_process_support.h"
#include "support/temp_dir_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::GameProcess;
using test_support::TraceFollower;

// The bot breaks at the first hit, or neither bottle can break at all.
const std::vector<std::string> kQuickWin = {"--set", "Bot/Bottle:BotController.maxHitPoints=1"};
const std::vector<std::string> kEndless = {
    "--set", "Bot/Bottle:BotController.maxHitPoints=1000000000", "--set",
    "Player/Bottle:PlayerController.maxHitPoints=1000000000"};

struct Case {
  const char* name;
  bool window;
  int signal;
  bool won;  // signalled once the duel is won, else in the middle of it
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class QuitSignalTest : public apptest::ProgramTest, public ::testing::WithParamInterface<Case> {
 protected:
  // Starts an autoplayed duel at level 1, recorded and traced, in a window or headless.
  std::unique_ptr<GameProcess> Start(bool window, const std::vector<std::string>& duel,
                                     const test_support::Display* display = nullptr) {
    test_support::WriteText((dir / "settings.json").string(), R"({"level": 1, "coins": 2})");
    std::vector<std::string> args = {SPINDUEL_BIN,  "--autoplay",
                                     "--seconds",   "86400",
                                     "--settings",  (dir / "settings.json").string(),
                                     "--analytics", (dir / "analytics.jsonl").string(),
                                     "--record",    (dir / "replay.jsonl").string(),
                                     "--trace",     (dir / "trace.jsonl").string()};
    args.insert(args.end(), duel.begin(), duel.end());
    std::map<std::string, std::string> env;
    if (window) {
      if (!display) {
        display_ = std::make_unique<test_support::Display>();
        display = display_.get();
      }
      args.insert(args.end(), {"--window", "270x480"});
      env = test_support::WindowEnvironment(display->name());
    } else {
      args.push_back("--headless");
    }
    return std::make_unique<GameProcess>(args, (dir / "out").string(), (dir / "err").string(), env);
  }

  bool NoDisplay(bool window) {
    if (!window)
      return false;
    test_support::Display probe;
    return probe.name().empty();
  }

  std::unique_ptr<test_support::Display> display_;
};

TEST_P(QuitSignalTest, EndsTheGameAsClosingTheWindowDoes) {
  const Case& c = GetParam();
  if (NoDisplay(c.window))
    GTEST_SKIP() << "no display and no Xvfb to open a window on";
  std::unique_ptr<GameProcess> game = Start(c.window, c.won ? kQuickWin : kEndless);
  TraceFollower trace((dir / "trace.jsonl").string());
  ASSERT_TRUE(trace.WaitFor(
      [&](const std::string& r) {
        return c.won ? test_support::RecordWon(r)
                     : test_support::RecordStarted(r) && test_support::RecordFrame(r) >= 30;
      },
      *game, 90s))
      << test_support::ReadText((dir / "err").string());
  game->Signal(c.signal);
  ASSERT_TRUE(game->EndsWithin(60s)) << "still running after " << strsignal(c.signal);
  const int status = game->Wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << test_support::ReadText((dir / "err").string());

  const nlohmann::json summary =
      nlohmann::json::parse(test_support::ReadText((dir / "out").string()), nullptr, false);
  ASSERT_TRUE(summary.is_object()) << "no summary line";
  EXPECT_EQ(summary["result"], c.won ? "won" : "none");
  EXPECT_EQ(summary["level_after"], c.won ? 2 : 1);
  const long frames = summary["frames"].get<long>();
  EXPECT_GE(frames, trace.wonFrame());
  // Every frame run is in the replay and the trace, the last one too.
  const app::ReplayReader replay((dir / "replay.jsonl").string());
  EXPECT_EQ(replay.frameCount(), frames);
  trace.Poll();
  EXPECT_EQ(trace.frames(), frames);

  EXPECT_EQ(engine::SettingsStore((dir / "settings.json").string()).GetInt("level", -1),
            c.won ? 2 : 1);
  const engine::AnalyticsFile analytics = engine::ReadAnalytics((dir / "analytics.jsonl").string());
  EXPECT_EQ(analytics.skippedLines, 0);
  ASSERT_EQ(analytics.reports.size(), c.won ? 2u : 1u);
  EXPECT_EQ(analytics.reports[0].kind, engine::Analytics::kLevelStarted);
  if (c.won) {
    EXPECT_EQ(analytics.reports[1].completed, true);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest,
                         ::testing::Values(Case{"HeadlessTermMidDuel", false, SIGTERM, false},
                                           Case{"HeadlessIntAfterWin", false, SIGINT, true},
                                           Case{"HeadlessHupMidDuel", false, SIGHUP, false},
                                           Case{"WindowTermMidDuel", true, SIGTERM, false},
                                           Case{"WindowTermAfterWin", true, SIGTERM, true},
                                           Case{"WindowIntMidDuel", true, SIGINT, false},
                                           Case{"WindowHupAfterWin", true, SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

using SecondSignalTest = QuitSignalTest;

// Held stopped, the game gets two signals at once when it goes on: the first starts the quit, the
// second ends it there and then, by that signal.
TEST_P(SecondSignalTest, EndsTheGameAtOnce) {
  const bool window = GetParam().window;
  if (NoDisplay(window))
    GTEST_SKIP() << "no display and no Xvfb to open a window on";
  std::unique_ptr<GameProcess> game = Start(window, kEndless);
  TraceFollower trace((dir / "trace.jsonl").string());
  ASSERT_TRUE(trace.WaitFor(test_support::RecordStarted, *game, 90s));
  game->Signal(SIGSTOP);
  game->Signal(SIGTERM);
  game->Signal(SIGINT);
  game->Signal(SIGCONT);
  ASSERT_TRUE(game->EndsWithin(60s));
  const int status = game->Wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
  EXPECT_TRUE(WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT) << WTERMSIG(status);
}

INSTANTIATE_TEST_SUITE_P(Modes, SecondSignalTest,
                         ::testing::Values(Case{"Headless", false, 0, false},
                                           Case{"Window", true, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window game paused with Escape runs no duel frames, and a signal still ends it at once.
TEST_F(QuitSignalTest, EndsAPausedWindowGame) {
  // The window must have the keyboard: a display of its own.
  const test_support::Display display(/*ofItsOwn=*/true);
  if (display.name().empty() || access("/usr/bin/xdotool", X_OK) != 0)
    GTEST_SKIP() << "no Xvfb or xdotool";
  std::unique_ptr<GameProcess> game = Start(true, kEndless, &display);
  TraceFollower trace((dir / "trace.jsonl").string());
  ASSERT_TRUE(trace.WaitFor(test_support::RecordStarted, *game, 90s));
  const std::string xdotool = "DISPLAY=" + display.name() + " xdotool";
  const std::string pause = xdotool + " search --sync --onlyvisible --pid " +
                            std::to_string(game->pid()) + " | head -1 | while read w; do " +
                            xdotool + " mousemove --window $w 135 240 key Escape; done";
  ASSERT_EQ(std::system(pause.c_str()), 0);
  // Paused frames are not traced: wait until the trace stands still.
  for (long seen = -1; seen != trace.frames();) {
    seen = trace.frames();
    std::this_thread::sleep_for(1s);
    trace.Poll();
  }
  ASSERT_FALSE(game->Ended()) << "Escape quit instead of pausing";
  game->Signal(SIGTERM);
  ASSERT_TRUE(game->EndsWithin(60s)) << "a paused game did not notice the signal";
  const int status = game->Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const nlohmann::json summary =
      nlohmann::json::parse(test_support::ReadText((dir / "out").string()), nullptr, false);
  ASSERT_TRUE(summary.is_object()) << "no summary line";
  EXPECT_EQ(summary["frames"], trace.frames());
  EXPECT_EQ(app::ReplayReader((dir / "replay.jsonl").string()).frameCount(), trace.frames());
}

}  // namespace
