#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <string>

#include "render_test_support.h"

namespace {

using render_test::Image;

// Mean absolute difference of two pictures per colour channel, in 0..255.
double MeanDifference(const Image& a, const Image& b) {
  double sum = 0;
  std::size_t channels = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    if (i % 4 == 3)
      continue;  // alpha is always opaque
    sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
    ++channels;
  }
  return channels ? sum / static_cast<double>(channels) : 0;
}

// A phone draws with OpenGL ES 3.0 and must see what the desktop does: the same shaders, the same
// draw list, one backend. Mesa's software driver offers both under the virtual display; `--gl es`
// refuses to start on anything but an ES context, so a picture is proof it drew with one.
TEST(GlEsBackend, DrawsTheDuelAsDesktopGlDoesAtPhoneSizes) {
  struct Case {
    const char* window;
    const char* samples;
  };
  // The software driver's one sample at phone sizes from 9:16 to 9:20, and four asked for: ES
  // resolves them through an image of the game's own.
  for (const Case& c : {Case{"540x960", "1"}, Case{"1080x2340", "1"}, Case{"720x1600", "1"},
                        Case{"540x960", "4"}}) {
    SCOPED_TRACE(std::string(c.window) + ", " + c.samples + " samples");
    auto shot = [&c](const char* api) {
      return render_test::Screenshot(
          {"--seed", "1", "--frames", "2", "--msaa", c.samples, "--gl", api}, "", c.window);
    };
    const Image core = shot("core");
    const Image es = shot("es");
    ASSERT_EQ(es.width, core.width);
    ASSERT_EQ(es.height, core.height);
    EXPECT_LT(MeanDifference(es, core), 2.0);
  }
}

// A driver without desktop OpenGL 3.3 (Mesa told to offer 3.1) still plays: on ES, saying so.
TEST(GlEsBackend, FallsBackToEsWhereCoreCannotBeMade) {
  setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
  std::string log;
  const Image fallback =
      render_test::Screenshot({"--seed", "1", "--frames", "2"}, "", "540x960", &log);
  unsetenv("MESA_GL_VERSION_OVERRIDE");
  const Image core = render_test::Screenshot({"--seed", "1", "--frames", "2"});
  EXPECT_NE(log.find("[warning] window: no OpenGL 3.3 core ("), std::string::npos) << log;
  EXPECT_NE(log.find("); drawing with OpenGL ES 3.0 context: OpenGL ES"), std::string::npos) << log;
  EXPECT_LT(MeanDifference(fallback, core), 2.0);
}

}  // namespace
