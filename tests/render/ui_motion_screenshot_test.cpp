#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "render_test_support.h"
#include "support/temp_dir_support.h"

namespace {

// A red bar moved up and turned upright by its transform is drawn there, not where its
// rectangle alone would put it.
TEST(UiMotionScreenshot, AMovedAndTurnedElementIsDrawnWhereItsTransformSays) {
  const std::filesystem::path dir = test_support::MakeTempDir("spinduel-motion");
  std::ofstream(dir / "scene.json") << R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "backgroundColor": [0.2, 0.2, 0.2, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "position": [0, 200, 0], "rotation": [0, 0, 90], "components": [
        {"type": "RectTransform", "sizeDelta": [300, 60]},
        {"type": "Image", "color": [1, 0, 0, 1]}]}]}]})";
  const render_test::Image img = render_test::Screenshot(
      {"--scene", (dir / "scene.json").string(), "--frames", "1"}, "", "540x960");
  std::filesystem::remove_all(dir);
  auto red = [&](int x, int y) {
    const glm::vec3 c = img.At(x, y);
    return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f;
  };
  // Upright about its moved centre (270, 680): 60 wide, 300 tall.
  EXPECT_TRUE(red(270, 680));
  EXPECT_TRUE(red(270, 810));
  EXPECT_TRUE(red(270, 550));
  EXPECT_FALSE(red(390, 680)) << "drawn lying down";
  EXPECT_FALSE(red(270, 480)) << "drawn unmoved";
}

}  // namespace
