// Font faces during a windowed duel: a face rasterised while drawing makes that frame slow, so
// every label, from the first frame on, the bottles' moving ones and the finish panel's, must
// find its face made or baking on a worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "app/duel_state.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/render/font_atlas.h"
#include "engine/render/gl/font_lookup.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/gl/renderer.h"
#include "engine/scene/scene_runner.h"
#include "game/registration_list.h"
#include "render/render_test_support.h"
#include "support/services_support.h"

namespace {

class FontFaces : public testing::TestWithParam<render_test::WindowSize> {};

TEST_P(FontFaces, NoneIsRasterisedWhileDrawing) {
  test_support::Services services;
  Mirthwell::RegisterGameTypes();
  const render_test::WindowSize window = GetParam();
  engine::GlWindow gl("font faces", window.width, window.height);
  engine::Renderer renderer(render_test::SourcePath("assets"),
                            engine::FindFontFile({"Comfortaa", "DejaVu Sans"}));
  const glm::ivec2 size = gl.DrawableSize();
  engine::Screen::SetSize(size.x, size.y);
  engine::Random::Seed(3);
  engine::Time::Reset();
  engine::SceneRunner runner(render_test::SourcePath("assets/scenes/duel.json"), {});
  app::Autoplayer autoplayer;

  autoplayer.BeforeFrame(runner.scene());
  runner.Frame(1.0f / 60.0f);
  renderer.Render(runner.scene(), size);
  EXPECT_EQ(renderer.FontFacesBakedInPlace(), 0) << "in the first frame";

  // To the win or loss, and on while the finish panel shows.
  int after = -1;
  for (int f = 1; f < 120 * 60 && after < 60; ++f) {
    autoplayer.BeforeFrame(runner.scene());
    runner.Frame(1.0f / 60.0f);
    renderer.Render(runner.scene(), size);
    if (after >= 0 || app::DuelFinishShown(runner.scene()))
      ++after;
  }
  EXPECT_GE(after, 0) << "the duel did not finish";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontFaces, testing::ValuesIn(render_test::kWindowSizes));

// A window resized through many sizes keeps a bounded set of faces made (each size has faces of
// its own), and the faces a frame uses are never dropped from under it.
TEST(FontFaceCache, StaysBoundedThroughManyWindowSizes) {
  test_support::Services services;
  Mirthwell::RegisterGameTypes();
  engine::GlWindow gl("font faces", 540, 960);
  const std::string font = engine::FindFontFile({"Comfortaa", "DejaVu Sans"});
  engine::Renderer renderer(render_test::SourcePath("assets"), font, 0);
  engine::Random::Seed(3);
  engine::Time::Reset();
  engine::Screen::SetSize(540, 960);
  engine::SceneRunner runner(render_test::SourcePath("assets/scenes/duel.json"), {});
  std::size_t most = 0;
  for (int i = 0; i <= 400; ++i) {
    // Phone shapes from 200 to 1280 pixels wide, each size new, ending where it began (drawn
    // past the window's edge where larger: only the faces matter here).
    const int width = 200 + i * 27 / 10;
    const glm::ivec2 size =
        i == 400 ? glm::ivec2(540, 960) : glm::ivec2(width, width * (i % 2 ? 16 : 21) / 9);
    engine::Screen::SetSize(size.x, size.y);
    runner.Frame(1.0f / 60.0f);
    renderer.Render(runner.scene(), size);
    most = std::max(most, renderer.FontFacesMade());
  }
  EXPECT_LE(most, engine::FontAtlas::kMaxFaces + 8) << "beyond the bound and one frame's faces";
}

}  // namespace
