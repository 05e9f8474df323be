#include "engine/platform/window_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFit, PortraitWindowKeepsNineBySixteenAndSitsCentredInTheUsableArea) {
  struct Case {
    glm::ivec4 usable;
    glm::ivec4 placed;
  };
  const Case cases[] = {
      // Room for 540x960 and its title bar: that size, centred.
      {{0, 0, 1920, 1040}, {690, 40, 540, 960}},
      {{0, 0, 1280, 1024}, {370, 32, 540, 960}},
      // A laptop's 1366x768 less a 40-pixel panel at the top: smaller, still 9:16.
      {{0, 40, 1366, 728}, {498, 76, 369, 656}},
      // A second display to the right, with its own origin.
      {{1920, 0, 1080, 1920}, {2190, 480, 540, 960}},
      // Tiny displays still get a window the game can be played in.
      {{0, 0, 320, 240}, {70, -40, 180, 320}},
  };
  for (const Case& c : cases) {
    const glm::ivec4 placed = engine::FitPortraitWindow(c.usable, {540, 960});
    EXPECT_EQ(placed, c.placed) << c.usable.z << "x" << c.usable.w;
    EXPECT_EQ(placed.z * 16, placed.w * 9);
  }
}

// A watched replay's window: its screen at full size where there is room, else scaled down at
// the screen's own aspect, never to nothing.
TEST(WindowFit, ScaledWindowKeepsTheAspectOfWhatItShows) {
  struct Case {
    glm::ivec4 usable;
    glm::ivec2 size;
    glm::ivec4 placed;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1040}, {540, 960}, {690, 40, 540, 960}},
      {{0, 0, 800, 600}, {1200, 1920}, {232, 32, 335, 536}},
      {{0, 0, 800, 600}, {350, 1920}, {351, 32, 98, 536}},
      {{0, 0, 800, 600}, {16384, 100}, {32, 298, 736, 4}},
      {{0, 0, 40, 40}, {1080, 1920}, {19, 19, 1, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::FitScaledWindow(c.usable, c.size), c.placed) << c.size.x << "x" << c.size.y;
}

}  // namespace
