#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "render_test_support.h"
#include "support/temp_dir_support.h"

namespace {

using render_test::Image;

bool White(glm::vec3 c) {
  return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
}

// Pixels along one row whose colour is near `colour`.
int RunLength(const Image& img, int y, glm::vec3 colour, float tolerance) {
  int n = 0;
  for (int x = 0; x < img.width; ++x)
    n += glm::length(img.At(x, y) - colour) < tolerance ? 1 : 0;
  return n;
}
// The same down one column.
int ColumnLength(const Image& img, int x, glm::vec3 colour, float tolerance) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    n += glm::length(img.At(x, y) - colour) < tolerance ? 1 : 0;
  return n;
}

TEST(MainMenuScreenshot, ShowsTheLevelLabelAndTheToggleInItsState) {
  const nlohmann::json dump = render_test::Dump({"--frames", "3"});
  const glm::vec4 label = render_test::ScreenRect(dump, "Canvas/mainMenu/LevelText");
  const glm::vec4 toggle = render_test::ScreenRect(dump, "Canvas/mainMenu/Vibrations/Checkmark");

  // The on-state tile is drawn in its own colour, with its icon over it.
  const auto tile =
      render_test::Fields(dump, "Canvas/mainMenu/Vibrations/Checkmark", "Image").at("color");
  const glm::vec3 onColour(tile[0].get<float>(), tile[1].get<float>(), tile[2].get<float>());
  auto isOn = [onColour](glm::vec3 c) { return glm::length(c - onColour) < 0.03f; };

  // On the first frame, when every label's glyphs are new: the tiles batched before a label are
  // drawn all the same.
  const Image on = render_test::Screenshot({"--frames", "1"});
  ASSERT_EQ(on.width, 540);
  ASSERT_EQ(on.height, 960);
  EXPECT_GT(on.Share(toggle, isOn), 0.4f);
  // Vibration stored off: the toggle shows without its on-state tile.
  const Image off = render_test::Screenshot({"--frames", "3"}, R"({"haptic": 0})");
  EXPECT_LT(off.Share(toggle, isOn), 0.05f);

  const std::string text =
      render_test::Fields(dump, "Canvas/mainMenu/LevelText", "Text").at("text").get<std::string>();
  ASSERT_FALSE(text.empty()) << "the game manager sets the level label before the first frame";
  // Glyph strokes: a real share of the label's box is white, most of it is not.
  const float ink = on.Share(label, White);
  EXPECT_GT(ink, 0.015f);  // the letters are white; their dark rim is not counted
  EXPECT_LT(ink, 0.6f);
  EXPECT_NEAR(off.Share(label, White), ink, 0.01f);
}

// A window narrower than the tallest phone shows the arena's picture in the phone's shape across
// its width, between bars above and below, instead of stretching it over the whole height.
TEST(WindowShapeScreenshot, ATallWindowShowsThePictureBetweenBarsAboveAndBelow) {
  for (const char* window : {"265x968", "200x960"}) {
    SCOPED_TRACE(window);
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(window, "%dx%d", &w, &h), 2);
    const Image img = render_test::Screenshot({"--frames", "2"}, "", window);
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    // The picture at 9:21, centred; the menu's labels overlap the bar above it, not the one below.
    const int bar = (h - static_cast<int>(std::lround(w * 21.0 / 9.0))) / 2;
    const glm::vec3 barColour = img.At(w / 2, 2);
    auto isBar = [barColour](glm::vec3 c) { return glm::length(c - barColour) < 0.02f; };
    EXPECT_GT(img.Share({0, 0, w, bar - 1}, isBar), 0.99f);
    // Just above the bar: the arena's floor and walls.
    EXPECT_LT(img.Share({0, bar + 2, w, 8}, isBar), 0.2f);
  }
}

TEST(MainMenuScreenshot, AClickAnywhereStartsTheDuel) {
  const nlohmann::json dump = render_test::Dump({"--frames", "3"});
  const glm::vec4 label = render_test::ScreenRect(dump, "Canvas/mainMenu/LevelText");
  for (const char* where : {"60 120", "500 600", "270 480"}) {
    SCOPED_TRACE(where);
    const test_support::TempDir dir;
    const std::string path = dir / "touches.txt";
    test_support::WriteText(path, std::string("0.2 click ") + where + "\n");
    const Image img = render_test::Screenshot({"--frames", "30", "--input", path});
    EXPECT_LT(img.Share(label, White), 0.005f);  // the menu made way for the duel
  }
}

// The look test scene: two bottles with liquid at 0.6 and 0.3, a world-space bar filled to 0.6
// and a ripple pass of strength MaxAmount from the first frame on.
std::vector<std::string> LookScene(std::vector<std::string> more) {
  std::vector<std::string> args = {
      "--scene", render_test::SourcePath("tests/render/look_scene.json"), "--frames", "2"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(LookScreenshot, BarAndLiquidShrinkWithTheirValues) {
  const Image full = render_test::Screenshot(LookScene({}));
  const Image low = render_test::Screenshot(LookScene(
      {"--set", "Bar/Fill:Image.fillAmount=0.3", "--set", "Bottle:LiquidDisplay.level=0.3"}));
  const glm::vec3 barGreen(0.3f, 0.9f, 0.4f);
  const int barRow = 310;  // the bar's middle row, from the bottom
  const int fullBar = RunLength(full, barRow, barGreen, 0.12f);
  const int lowBar = RunLength(low, barRow, barGreen, 0.12f);
  EXPECT_GT(fullBar, 30);
  EXPECT_NEAR(static_cast<float>(lowBar) / static_cast<float>(fullBar), 0.5f, 0.12f);

  // The tilted bottle's green liquid: below the button, left of the other bottle.
  auto liquid = [&](const Image& img) {
    int n = 0;
    for (int x = 60; x < 300; ++x) {
      for (int y = 60; y < 190; ++y) {
        const glm::vec3 c = img.At(x, y);
        n += c.g > 0.6f && c.r < 0.55f && c.b < 0.6f && glm::length(c - barGreen) > 0.03f ? 1 : 0;
      }
    }
    return n;
  };
  EXPECT_GT(liquid(full), 400);
  EXPECT_LT(liquid(low), liquid(full) * 0.75f);
  // The other bottle's red liquid is untouched by the change.
  EXPECT_EQ(ColumnLength(full, 378, {0.95f, 0.3f, 0.3f}, 0.25f),
            ColumnLength(low, 378, {0.95f, 0.3f, 0.3f}, 0.25f));
}

}  // namespace
