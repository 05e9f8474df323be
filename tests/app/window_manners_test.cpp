// How the window behaves towards the desktop or the phone's shell: F11 and Alt+Enter take it to
// fullscreen and back (neither launching the bottle), --fullscreen opens it so, and the screen is
// kept from blanking while a duel runs but allowed to on the menus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_test_support.h"
#include "support/game_process_support.h"
#include "support/temp_dir_support.h"

namespace {

using namespace std::chrono_literals;
using test_support::GameProcess;
using test_support::TraceFollower;

// The display's size (test_support::Display's own Xvfb).
const std::pair<int, int> kDisplaySize = {1280, 1024};

class WindowMannersTest : public apptest::ProgramTest {
 protected:
  std::unique_ptr<GameProcess> Start(const test_support::Display& display,
                                     const std::vector<std::string>& extra) {
    std::vector<std::string> args = {SPINDUEL_BIN,
                                     "--seconds",
                                     "86400",
                                     "--settings",
                                     (dir / "settings.json").string(),
                                     "--analytics",
                                     (dir / "analytics.jsonl").string(),
                                     "--no-record",
                                     "--trace",
                                     (dir / "trace.jsonl").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<GameProcess>(args, (dir / "out").string(), (dir / "err").string(),
                                         test_support::WindowEnvironment(display.name()));
  }

  // The output of a shell command on the display.
  static std::string Shell(const test_support::Display& display, const std::string& command) {
    const std::string line = "export DISPLAY=" + display.name() + "; " + command;
    std::string out;
    if (FILE* p = popen(line.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof buffer, p))
        out += buffer;
      pclose(p);
    }
    return out;
  }

  void Quit(GameProcess& game) {
    game.Signal(SIGTERM);
    ASSERT_TRUE(game.EndsWithin(60s));
    const int status = game.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << test_support::ReadText((dir / "err").string());
  }
};

bool Logged(const std::string& record, const std::string& line) {
  return record.find("\"" + line + "\"") != std::string::npos;
}

// A bare Xvfb has no window manager to resize a mapped window, so the game's own side is read:
// the trace's log and the arena, which widens on the display's 5:4 (laid out at its size).
TEST_F(WindowMannersTest, F11AndAltEnterToggleFullscreenWithoutLaunching) {
  // The window must have the keyboard: a display of its own.
  const test_support::Display display(/*ofItsOwn=*/true);
  if (display.name().empty() || access("/usr/bin/xdotool", X_OK) != 0)
    GTEST_SKIP() << "no Xvfb or xdotool";
  std::unique_ptr<GameProcess> game = Start(display, {"--window", "270x480"});
  TraceFollower trace((dir / "trace.jsonl").string());
  ASSERT_TRUE(trace.WaitFor([](const std::string& r) { return test_support::RecordFrame(r) >= 5; },
                            *game, 90s))
      << test_support::ReadText((dir / "err").string());
  const auto arena = [&] { return nlohmann::json::parse(trace.last())["arena"]; };
  const nlohmann::json windowed = arena();
  std::string window = Shell(display, "xdotool search --sync --onlyvisible --pid " +
                                          std::to_string(game->pid()) + " | head -1");
  window.erase(window.find_last_not_of('\n') + 1);
  ASSERT_FALSE(window.empty());

  for (const auto& [keys, logged] : {std::pair{"F11", "window: fullscreen"},
                                     {"alt+Return", "window: windowed"},
                                     {"alt+KP_Enter", "window: fullscreen"},
                                     {"F11", "window: windowed"}}) {
    SCOPED_TRACE(keys);
    Shell(display, "xdotool mousemove --window " + window + " 135 240 key " + keys);
    ASSERT_TRUE(trace.WaitFor([&](const std::string& r) { return Logged(r, logged); }, *game, 60s));
    if (std::string(keys) == "F11" && std::string(logged) == "window: fullscreen") {
      const long toggled = trace.frames();
      ASSERT_TRUE(trace.WaitFor(
          [&](const std::string& r) { return test_support::RecordFrame(r) >= toggled + 2; }, *game,
          60s));
      EXPECT_NE(arena(), windowed) << "the game still lays out for the window";
    }
  }
  // Enter alone launches; with Alt it is the window's key, and the duel has not begun.
  trace.Poll();
  EXPECT_FALSE(test_support::RecordStarted(trace.last())) << trace.last();
  Quit(*game);
}

// --fullscreen: the window on the X server covers the display from the start (a bare Xvfb has
// no window manager to make it so).
TEST_F(WindowMannersTest, OpensFullscreenWhenAsked) {
  const test_support::Display display(/*ofItsOwn=*/true);
  if (display.name().empty() || access("/usr/bin/xdotool", X_OK) != 0 ||
      access("/usr/bin/xwininfo", X_OK) != 0)
    GTEST_SKIP() << "no Xvfb, xdotool or xwininfo";
  std::unique_ptr<GameProcess> game = Start(display, {"--fullscreen"});
  TraceFollower trace((dir / "trace.jsonl").string());
  ASSERT_TRUE(trace.WaitFor([](const std::string& r) { return test_support::RecordFrame(r) >= 5; },
                            *game, 90s))
      << test_support::ReadText((dir / "err").string());
  const std::string info =
      Shell(display, "xwininfo -id $(xdotool search --sync --onlyvisible --pid " +
                         std::to_string(game->pid()) + " | head -1)");
  EXPECT_NE(info.find("Width: " + std::to_string(kDisplaySize.first) + "\n"), std::string::npos)
      << info;
  EXPECT_NE(info.find("Height: " + std::to_string(kDisplaySize.second) + "\n"), std::string::npos)
      << info;
  Quit(*game);
}

// The screen may blank on the menus, not from the duel's start to its result, and again after.
TEST_F(WindowMannersTest, ScreenKeptAwakeOnlyWhileTheDuelRuns) {
  const test_support::Display display;
  if (display.name().empty())
    GTEST_SKIP() << "no display and no Xvfb to open a window on";
  std::unique_ptr<GameProcess> game = Start(display, {"--window", "270x480", "--autoplay", "--set",
                                                      "Bot/Bottle:BotController.maxHitPoints=1"});
  TraceFollower trace((dir / "trace.jsonl").string());
  ASSERT_TRUE(trace.WaitFor(
      [](const std::string& r) {
        return test_support::RecordWon(r) && Logged(r, "screen: may blank");
      },
      *game, 120s))
      << test_support::ReadText((dir / "err").string());
  Quit(*game);

  // Each change is logged after the frame that made it, so it lands in the next frame's record;
  // the first frame's state is logged whatever it is.
  std::vector<std::pair<long, std::string>> logged, expected;
  std::optional<bool> running;
  std::ifstream in(dir / "trace.jsonl");
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json r = nlohmann::json::parse(line);
    const long frame = r["frame"].get<long>();
    for (const auto& text : r["log"])
      if (text.get<std::string>().starts_with("screen: "))
        logged.emplace_back(frame, text.get<std::string>());
    const bool now = r["started"] == true && r["finished"] == false;
    if (running != now)
      expected.emplace_back(frame + 1, now ? "screen: kept awake" : "screen: may blank");
    running = now;
  }
  EXPECT_EQ(logged, expected);
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(expected.back().second, "screen: may blank") << "no change once the duel was won";
}

// The pause panel is a menu: the screen may blank there, and is kept awake again on resuming.
TEST_F(WindowMannersTest, ScreenMayBlankWhilePaused) {
  const test_support::Display display(/*ofItsOwn=*/true);
  if (display.name().empty() || access("/usr/bin/xdotool", X_OK) != 0)
    GTEST_SKIP() << "no Xvfb or xdotool";
  std::unique_ptr<GameProcess> game =
      Start(display, {"--window", "270x480", "--set",
                      "Player/Bottle:PlayerController.maxHitPoints=1000000000", "--set",
                      "Bot/Bottle:BotController.maxHitPoints=1000000000"});
  TraceFollower trace((dir / "trace.jsonl").string());
  ASSERT_TRUE(trace.WaitFor([](const std::string& r) { return Logged(r, "screen: may blank"); },
                            *game, 90s))
      << test_support::ReadText((dir / "err").string());
  const std::string xdotool = "xdotool search --sync --onlyvisible --pid " +
                              std::to_string(game->pid()) +
                              " | head -1 | while read w; do xdotool mousemove --window $w 135 240 "
                              "key ";
  Shell(display, xdotool + "space; done");
  ASSERT_TRUE(trace.WaitFor([](const std::string& r) { return Logged(r, "screen: kept awake"); },
                            *game, 60s));
  // Paused frames are not traced: what the pause logged shows once the duel goes on.
  Shell(display, xdotool + "Escape; done");
  std::this_thread::sleep_for(500ms);
  Shell(display, xdotool + "Escape; done");
  const long resumed = trace.frames();
  ASSERT_TRUE(trace.WaitFor(
      [&](const std::string& r) { return test_support::RecordFrame(r) >= resumed + 5; }, *game,
      60s));
  Quit(*game);
  std::vector<std::string> logged;
  std::ifstream in(dir / "trace.jsonl");
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json record = nlohmann::json::parse(line);
    for (const auto& text : record["log"])
      if (text.get<std::string>().starts_with("screen: "))
        logged.push_back(text.get<std::string>());
  }
  EXPECT_EQ(logged, (std::vector<std::string>{"screen: may blank", "screen: kept awake",
                                              "screen: may blank", "screen: kept awake"}));
}

}  // namespace
