#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "render_test_support.h"
#include "support/temp_dir_support.h"

namespace {

using Json = nlohmann::json;
using render_test::Quote;

std::vector<Json> Trace(const std::string& path) {
  std::vector<Json> records;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    records.push_back(Json::parse(line));
  return records;
}

// A replay watched on a display smaller than its screen is the run it recorded: the game sees
// the recorded screen, so the trace is the headless one; the window shows it scaled down at its
// own aspect, with the menus laid out as at full size (the level bar's first circle at the top).
TEST(ReplayWindow, AReplayWatchedOnASmallDisplayIsTheRun) {
  test_support::TempDir dir;
  const std::string game = Quote(SPINDUEL_BIN);
  const std::string record = game + " --settings " + Quote(dir / "settings.json") +
                             " --analytics " + Quote(dir / "analytics.jsonl") +
                             " --headless --autoplay --seconds 4 --screen 1200x1920 --record " +
                             Quote(dir / "r") + " --trace " + Quote(dir / "t1") + " > /dev/null";
  ASSERT_EQ(std::system(record.c_str()), 0) << record;
  // A display of its own, smaller than the recorded screen whatever display the tests have.
  const std::string watch =
      "xvfb-run -a -s '-screen 0 800x600x24' env ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" " +
      game + " --replay " + Quote(dir / "r") + " --trace " + Quote(dir / "t2") +
      " --frames 240 --screenshot " + Quote(dir / "frame.png") + " > /dev/null";
  ASSERT_EQ(std::system(watch.c_str()), 0) << watch;

  const std::vector<Json> headless = Trace(dir / "t1"), window = Trace(dir / "t2");
  ASSERT_EQ(headless.size(), 240u);
  ASSERT_EQ(window.size(), headless.size());
  for (std::size_t i = 0; i < headless.size(); ++i) {
    for (const char* field : {"time", "started", "finished", "won", "arena", "player", "bot",
                              "panels", "events", "haptics", "sounds"})
      ASSERT_EQ(window[i][field], headless[i][field]) << field << " of frame " << i + 1;
  }

  const render_test::Image image = render_test::ReadPng(dir / "frame.png", watch);
  EXPECT_LE(image.height, 600);
  EXPECT_NEAR(static_cast<float>(image.width) / static_cast<float>(image.height), 1200.0f / 1920,
              0.01f);
  const auto yellow = [](glm::vec3 c) { return c.r > 0.85f && c.g > 0.65f && c.b < 0.4f; };
  const float top = static_cast<float>(image.height) * 0.85f;
  EXPECT_GT(image.Share({0, top, image.width / 3.0f, image.height - top}, yellow), 0.02f);
}

}  // namespace
