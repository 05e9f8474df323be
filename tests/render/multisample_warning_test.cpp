// The warning about multisampling names the samples per pixel the player asked for, not the
// count the driver lowered them to.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/render/gl/font_lookup.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/gl/renderer.h"
#include "render/render_test_support.h"

namespace {

TEST(MultisampleWarning, NamesTheSamplesAskedFor) {
  engine::GlWindow gl("multisampling", 64, 64);
  // More than any driver draws.
  const int asked = 1024;
  engine::LogCapture log;
  engine::Renderer renderer(render_test::SourcePath("assets"),
                            engine::FindFontFile({"Comfortaa", "DejaVu Sans"}), asked);
  EXPECT_LT(renderer.samples(), asked);
  ASSERT_EQ(log.Count("samples per pixel asked for"), 1);
  EXPECT_TRUE(log.Contains(std::to_string(asked) + " samples per pixel asked for"));
}

}  // namespace
