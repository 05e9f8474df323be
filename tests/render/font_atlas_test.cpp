#include "engine/render/font_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/gl/font_lookup.h"
#include "engine/render/stb_truetype_private.h"

namespace {

std::vector<unsigned char> ReadFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The faces are drawn on several threads; every pixel and every glyph's place must be the ones
// stb's own single-threaded baker gives, at small, middling and the largest sizes (where the
// last glyphs no longer fit).
TEST(FontAtlas, BakesTheSamePixelsAndGlyphsAsStbsBaker) {
  for (const char* family : {"Comfortaa", "DejaVu Sans"}) {
    std::string file;
    try {
      file = engine::FindFontFile({family});
    } catch (const engine::FontError&) {
      continue;
    }
    const std::vector<unsigned char> ttf = ReadFont(file);
    ASSERT_FALSE(ttf.empty()) << file;
    for (int pixels : {4, 13, 42, 75, 256}) {
      SCOPED_TRACE(file + " at " + std::to_string(pixels));
      const engine::FontAtlas::Baked baked = engine::FontAtlas::Bake(ttf, pixels);
      std::vector<unsigned char> expected(baked.pixels.size());
      std::vector<stbtt_bakedchar> chars(224);
      stbtt_BakeFontBitmap(ttf.data(), 0, static_cast<float>(pixels), expected.data(), baked.side,
                           baked.side, 32, 224, chars.data());
      EXPECT_TRUE(baked.pixels == expected);
      const float inv = 1.0f / static_cast<float>(baked.side);
      for (std::size_t i = 0; i < chars.size(); ++i) {
        const stbtt_bakedchar& c = chars[i];
        const engine::FontAtlas::Glyph& g = baked.face.glyphs[i];
        ASSERT_EQ(g.offset, glm::vec2(c.xoff, c.yoff)) << "glyph " << i;
        ASSERT_EQ(g.size, glm::vec2(c.x1 - c.x0, c.y1 - c.y0)) << "glyph " << i;
        ASSERT_EQ(g.uv0, glm::vec2(c.x0, c.y0) * inv) << "glyph " << i;
        ASSERT_EQ(g.advance, c.xadvance) << "glyph " << i;
      }
    }
  }
}

}  // namespace

namespace {

// World labels take the first rung at or above the size they want, never more than about an
// eighth larger, so they stay crisp and drawn down only a little.
TEST(FontAtlas, RungIsTheNearestLadderSizeAtOrAbove) {
  for (float wanted = 0.5f; wanted <= 300.0f; wanted += 0.25f) {
    const int rung = engine::FontAtlas::Rung(wanted);
    SCOPED_TRACE(wanted);
    if (wanted > 256.0f) {
      EXPECT_EQ(rung, 256);
      continue;
    }
    EXPECT_GE(static_cast<float>(rung), wanted);
    EXPECT_LE(static_cast<float>(rung), std::max(4.0f, wanted * 1.13f + 1.0f));
    if (rung > 4) {
      EXPECT_LT(static_cast<float>(engine::FontAtlas::RungBelow(rung)), wanted);
      EXPECT_EQ(engine::FontAtlas::RungAbove(engine::FontAtlas::RungBelow(rung)), rung);
    }
  }
}

}  // namespace
