// The window's touch path, driven by finger, mouse and focus events pushed through SDL's own
// queue (--window-events) into a real window on a virtual display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "render_test_support.h"
#include "support/temp_dir_support.h"

namespace {

using Json = nlohmann::json;
using render_test::Quote;

struct WindowRun {
  int status = -1;
  std::string err;
  std::vector<Json> trace;
  Json settings = Json::object();  // the stored file, empty when none was written
};

// Plays `frames` frames in a window of `window` with `events` as the event script.
WindowRun PlayWindow(const std::string& events, const std::string& window = "540x960",
                     int frames = 90) {
  test_support::TempDir dir;
  std::ofstream(dir / "events") << events;
  std::string command = "env ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" " +
                        Quote(SPINDUEL_BIN) + " --settings " + Quote(dir / "settings.json") +
                        " --analytics " + Quote(dir / "analytics.jsonl") + " --no-record" +
                        " --window " + window + " --frames " + std::to_string(frames) +
                        " --window-events " + Quote(dir / "events") + " --trace " +
                        Quote(dir / "trace") + " > /dev/null 2> " + Quote(dir / "err");
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    command = "xvfb-run -a -s '-screen 0 1280x1024x24' " + command;
  WindowRun run;
  run.status = std::system(command.c_str());
  std::ifstream trace(dir / "trace");
  for (std::string line; std::getline(trace, line);)
    run.trace.push_back(Json::parse(line));
  std::ifstream settings(dir / "settings.json");
  if (settings)
    run.settings = Json::parse(settings);
  std::ifstream err(dir / "err");
  std::ostringstream text;
  text << err.rdbuf();
  run.err = text.str();
  return run;
}

int Launches(const WindowRun& run, std::size_t frame) {
  const Json& player = run.trace.at(frame - 1)["player"];
  return player.is_null() ? 0 : player["launches"].get<int>();
}

// The first frame on which the player's launches reached `count`, 0 when none did.
std::size_t FrameOfLaunch(const WindowRun& run, int count) {
  for (std::size_t f = 1; f <= run.trace.size(); ++f) {
    if (Launches(run, f) >= count)
      return f;
  }
  return 0;
}

class WindowTouch : public ::testing::TestWithParam<render_test::WindowSize> {};

// The first tap starts the duel and launches, on the frame its finger went down; on the menu, a
// finger on the vibrations switch (normalised coordinates times the drawable size) turns it off.
TEST_P(WindowTouch, AFingerLaunchesOnItsFrameAndLandsWhereItTouched) {
  const WindowRun tap =
      PlayWindow("30 finger down 0.5 0.7\n32 finger up 0.5 0.7\n", GetParam().window);
  ASSERT_EQ(tap.status, 0) << tap.err;
  ASSERT_EQ(tap.trace.size(), 90u);
  EXPECT_EQ(FrameOfLaunch(tap, 1), 30u);
  EXPECT_EQ(Launches(tap, 90), 1);

  const render_test::WindowSize size = GetParam();
  const std::string screen = std::to_string(size.width) + "x" + std::to_string(size.height);
  const glm::vec4 toggle = render_test::ScreenRect(render_test::Dump({"--frames", "1"}, "", screen),
                                                   "Canvas/mainMenu/Vibrations");
  const float x = (toggle.x + toggle.z / 2) / static_cast<float>(size.width);
  const float y = 1 - (toggle.y + toggle.w / 2) / static_cast<float>(size.height);
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  const WindowRun toggled =
      PlayWindow("30 finger down " + at + "\n32 finger up " + at + "\n", size.window, 60);
  ASSERT_EQ(toggled.status, 0) << toggled.err;
  EXPECT_EQ(toggled.settings.value("haptic", 1), 0) << toggled.settings;
  EXPECT_EQ(Launches(toggled, 60), 0) << "the switch's tap also started the duel";
}

INSTANTIATE_TEST_SUITE_P(PortraitSizes, WindowTouch,
                         ::testing::Values(render_test::kWindowSizes[0],
                                           render_test::kWindowSizes[1]));

// What a touch screen sends besides a finger's own down and up: SDL's mouse made of the touch
// (never a second press), a second finger (ignored while the first is down, and never held after
// its own up), a finger the screen forgot without an up, and focus lost with a finger down. Each
// later press must launch once; the real mouse launches too.
TEST(WindowTouchEvents, OnlyTheFirstFingerPressesAndNothingStaysHeld) {
  const WindowRun run = PlayWindow(
      // SDL's mouse made of the touch, with the finger and alone.
      "10 finger down 0.5 0.7\n10 mouse down 270 288 touch\n"
      "12 finger up 0.5 0.7\n12 mouse up 270 288 touch\n"
      "14 mouse down 270 288 touch\n16 mouse up 270 288 touch\n"
      // A second finger while the first is down, lifted after it.
      "20 finger down 0.5 0.7 1\n22 finger down 0.3 0.6 2\n"
      "24 finger up 0.5 0.7 1\n26 finger up 0.3 0.6 2\n"
      "30 finger down 0.5 0.7 3\n32 finger up 0.5 0.7 3\n"
      // Forgotten by the screen, then lost with the focus.
      "40 finger down 0.5 0.7 4\n42 finger drop 4\n50 finger down 0.5 0.7 5\n"
      "52 focus lost\n60 finger down 0.5 0.7 6\n62 finger up 0.5 0.7 6\n"
      // The mouse.
      "70 mouse down 270 288\n72 mouse up 270 288\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.trace.size(), 90u);
  const struct {
    std::size_t frame;
    int launches;
  } expected[] = {{10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}, {60, 6}, {70, 7}};
  for (const auto& e : expected) {
    EXPECT_EQ(Launches(run, e.frame - 1), e.launches - 1) << "before frame " << e.frame;
    EXPECT_EQ(Launches(run, e.frame), e.launches) << "on frame " << e.frame;
  }
  EXPECT_EQ(Launches(run, 19), 1) << "SDL's mouse made of a touch pressed";
  EXPECT_EQ(Launches(run, 90), 7);
}

// A malformed script stops the run before any window opens, naming its line.
TEST(WindowTouchEvents, AMalformedScriptIsRefusedWithItsLine) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"# warm-up\n\n5 finger tap 0 0\n", ":3: unknown event \"finger tap\""},
      {"5 finger down 0.5\n", ":1: expected X Y after \"finger down\""},
      {"5 finger down 0.5 0.5 one\n", ":1: finger \"one\" is not a whole number"},
      {"5 finger drop\n", ":1: expected the finger after \"finger drop\""},
      {"5 mouse up 1 2 pen\n", ":1: unexpected \"pen\""},
      {"5 focus lost\n4 focus lost\n", ":2: frame \"4\" is not a whole number from 5 up"},
      {"soon focus lost\n", ":1: frame \"soon\" is not a whole number from 1 up"},
  };
  for (const auto& c : cases) {
    const WindowRun run = PlayWindow(c.script);
    EXPECT_EQ(WEXITSTATUS(run.status), 2) << c.script;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.script << run.err;
    EXPECT_TRUE(run.trace.empty()) << c.script;
  }
}

}  // namespace
