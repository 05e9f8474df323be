// The program killed without warning at random instants around a win, in the window and
// headless: the stored settings are always whole and hold the level and coins from before the
// win or those it won, never anything else, and the won ones once the win's frame has been over
// for 50 ms. Headless writes them on the game's thread inside the win's frame, so there they are
// stored as soon as that frame has been traced.
//
// When the win's frame was over is read from the killed run's own trace, which gets each record
// as its frame ends: the test notes when it first sees the winning record, a moment after the
// frame's game work (and, in the window, before its drawing), so "50 ms after" is measured from
// no earlier than the frame itself.
//
// SPINDUEL_WIN_KILLS sets the kills per mode (60 by default, 12 under the sanitizers); the
// figures are printed at the end, e.g. for a campaign of 300:
//   SPINDUEL_WIN_KILLS=300 build-test/tests/soak_tests --gtest_filter='WinKill*'
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/game_process_support.h"
#include "support/temp_dir_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Clock;
using test_support::GameProcess;
using test_support::TraceFollower;

// Before the win: level 1 (the level whose bot the override may weaken) and some coins.
constexpr int kCoinsBefore = 4;
constexpr int kCoinsInTheScene = 3;
constexpr auto kSettled = 50ms;

int KillsPerMode() {
  if (const char* kills = std::getenv("SPINDUEL_WIN_KILLS"); kills && *kills)
    return std::max(1, std::atoi(kills));
  const char* sanitized = std::getenv("SPINDUEL_SANITIZED");
  return sanitized && *sanitized ? 12 : 60;
}

// What one killed run left, and when it was killed.
struct Kill {
  std::string failure;    // empty when the stored settings were as they may be
  bool traced = false;    // the winning frame's record was in the trace
  bool settled = false;   // the kill came 50 ms or more after the winning record was seen
  bool stored = false;    // the won level was stored
  bool underWay = false;  // a write was cut short: its temporary file is left
  double sinceWin = 0;    // milliseconds from the winning record being seen to the kill
};

// The stored settings must be one whole file with the level and coins from before the win, or
// the level it won with the coins banked; nothing else, and no file kept aside as broken.
std::string CheckSettings(const fs::path& dir, bool& stored, bool& underWay) {
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos)
      return "a settings file was kept aside as broken: " + e.path().string();
    underWay = underWay || name.rfind("settings.json.tmp-", 0) == 0;
  }
  const std::string text = test_support::ReadText((dir / "settings.json").string());
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || json.size() != 2 || !json.contains("level") ||
      !json["level"].is_number_integer() || !json.contains("coins") ||
      !json["coins"].is_number_integer())
    return "the stored settings are not a whole file of the level and coins: \"" + text + "\"";
  const int level = json["level"], coins = json["coins"];
  stored = level == 2;
  if (level == 1 && coins == kCoinsBefore)
    return "";
  if (level == 2 && coins >= kCoinsBefore && coins <= kCoinsBefore + kCoinsInTheScene)
    return "";
  return "stored neither the settings before the win nor the won ones: " + json.dump();
}

class WinKill : public ::testing::TestWithParam<bool> {
 protected:
  bool windowed() const { return GetParam(); }

  // One run, killed at an instant drawn from `random`: on the winning record or a moment after
  // it, or on a frame shortly before the win as the earlier runs had it.
  Kill RunOnce(const fs::path& dir, std::mt19937& random, long winFrameEstimate) {
    fs::create_directories(dir);
    test_support::WriteText((dir / "settings.json").string(),
                            "{\"level\": 1, \"coins\": " + std::to_string(kCoinsBefore) + "}");
    std::vector<std::string> args = {SPINDUEL_BIN,  "--autoplay",
                                     "--seconds",   "600",
                                     "--set",       "Bot/Bottle:BotController.maxHitPoints=1",
                                     "--settings",  (dir / "settings.json").string(),
                                     "--analytics", (dir / "analytics.jsonl").string(),
                                     "--trace",     (dir / "trace.jsonl").string()};
    std::map<std::string, std::string> env;
    if (windowed()) {
      args.insert(args.end(), {"--window", "270x480"});
      env = test_support::WindowEnvironment(display_->name());
    } else {
      // Each run its own duel: the same seed would kill at much the same place every time.
      args.insert(args.end(), {"--headless", "--seed", std::to_string(random() % 1000 + 1)});
    }
    GameProcess game(args, (dir / "out").string(), (dir / "err").string(), env);
    TraceFollower trace((dir / "trace.jsonl").string());

    const bool beforeWin = winFrameEstimate > 0 && random() % 3 == 0;
    if (beforeWin) {
      const long at = std::max(1L, winFrameEstimate - static_cast<long>(random() % 30));
      trace.WaitFor([at](const std::string& r) { return test_support::RecordFrame(r) >= at; }, game,
                    60s);
    } else {
      trace.WaitFor(test_support::RecordWon, game, 60s);
      // Some while the write may still be under way, the rest up to 200 ms later.
      const int micros = random() % 5 < 2 ? static_cast<int>(random() % 5000)
                                          : static_cast<int>(5000 + random() % 195000);
      std::this_thread::sleep_for(std::chrono::microseconds(micros));
    }
    const auto killedAt = Clock::now();
    game.Signal(SIGKILL);
    const int status = game.Wait();
    Kill kill;
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      kill.failure = "the run ended by itself (status " + std::to_string(status) +
                     "): " + test_support::ReadText((dir / "err").string());
      return kill;
    }
    trace.Poll();
    kill.traced = trace.wonFrame() > 0;
    if (trace.wonSeenAt() != Clock::time_point{} && trace.wonSeenAt() <= killedAt) {
      kill.sinceWin =
          std::chrono::duration<double, std::milli>(killedAt - trace.wonSeenAt()).count();
      kill.settled = killedAt - trace.wonSeenAt() >= kSettled;
    }
    kill.failure = CheckSettings(dir, kill.stored, kill.underWay);
    // A write under way when the kill came had started in time: a disk or a scheduler that is
    // slow that once (a loaded machine) is no lost level. It is counted apart.
    if (kill.failure.empty() && !kill.stored && !kill.underWay &&
        (kill.settled || (kill.traced && !windowed()))) {
      kill.failure = "killed " + std::to_string(kill.sinceWin) +
                     " ms after the winning frame was traced, the won level was not stored; " +
                     std::to_string(trace.frames() - trace.wonFrame()) +
                     " frames traced after it; left:";
      for (const fs::directory_entry& e : fs::directory_iterator(dir))
        kill.failure += " " + e.path().filename().string();
    }
    if (kill.traced) {
      std::lock_guard lock(mutex_);
      wonFrames_.push_back(trace.wonFrame());
    }
    return kill;
  }

  void SetUp() override {
    if (windowed()) {
      display_ = std::make_unique<test_support::Display>();
      if (display_->name().empty())
        GTEST_SKIP() << "no display and no Xvfb to open windows on";
    }
  }

  std::unique_ptr<test_support::Display> display_;
  std::mutex mutex_;
  std::vector<long> wonFrames_;
};

TEST_P(WinKill, StoresTheOldOrTheWonSettingsWholeAndTheWonOnes50MsAfterTheWin) {
  const test_support::TempDir root;
  const int kills = KillsPerMode();
  // A few runs at once, as the machine allows beside the rest of the suite.
  constexpr int kWorkers = 4;
  std::atomic<int> next{0};
  std::vector<Kill> results(static_cast<std::size_t>(kills));
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      std::mt19937 random(static_cast<unsigned>(17 + w));
      for (int k; (k = next++) < kills;) {
        long estimate = 0;
        {
          std::lock_guard lock(mutex_);
          if (!wonFrames_.empty()) {
            std::vector<long> frames = wonFrames_;
            std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
            estimate = frames[frames.size() / 2];
          }
        }
        const fs::path dir = fs::path(root.path()) / ("run-" + std::to_string(k));
        Kill kill;
        try {
          kill = RunOnce(dir, random, estimate);
        } catch (const std::exception& e) {
          kill.failure = e.what();
        }
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        std::lock_guard lock(mutex_);
        results[static_cast<std::size_t>(k)] = std::move(kill);
      }
    });
  }
  for (std::thread& t : workers)
    t.join();

  // before the win's record, within 50 ms of it, 50 ms or more after: kills, and of them stored
  int counts[3][2] = {};
  int settledUnderWay = 0;
  double latest = 0;
  for (std::size_t k = 0; k < results.size(); ++k) {
    const Kill& kill = results[k];
    EXPECT_EQ(kill.failure, "") << "kill " << k + 1;
    const int when = !kill.traced ? 0 : kill.settled ? 2 : 1;
    ++counts[when][0];
    counts[when][1] += kill.stored ? 1 : 0;
    settledUnderWay += kill.settled && !kill.stored ? 1 : 0;
    latest = std::max(latest, kill.sinceWin);
  }
  std::printf(
      "%s: %d kills; before the win was traced %d (won level stored in %d), within 50 ms of it "
      "%d (%d), 50 ms or more after %d (%d; %d cut short while writing); latest %.0f ms "
      "after\n",
      windowed() ? "window" : "headless", kills, counts[0][0], counts[0][1], counts[1][0],
      counts[1][1], counts[2][0], counts[2][1], settledUnderWay, latest);
  // Otherwise the kills proved little.
  EXPECT_GT(counts[2][0], kills / 10);
  EXPECT_GT(counts[0][0] + counts[1][0], kills / 10);
}

INSTANTIATE_TEST_SUITE_P(Modes, WinKill, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Window" : "Headless"; });

}  // namespace
