#include "engine/render/gl/font_atlas.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {
constexpr uint32_t kFirst = 32;
constexpr uint32_t kCount = 224;
}  // namespace

const FontAtlas::Glyph& FontAtlas::Face::Get(uint32_t codePoint) const {
  if (codePoint < kFirst || codePoint >= kFirst + kCount)
    codePoint = '?';
  return glyphs[codePoint - kFirst];
}

FontAtlas::FontAtlas(const std::string& fontFile) {
  std::ifstream in(fontFile, std::ios::binary);
  // The bytes are kept for the atlas's life because each later bake reads the font from them.
  ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf_.empty() ||
      !stbtt_InitFont(&info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0)))
    throw std::runtime_error("cannot read the font " + fontFile);
}

FontAtlas::~FontAtlas() {
  for (auto& [size, face] : faces_)
    glDeleteTextures(1, &face->texture);
}

const FontAtlas::Face& FontAtlas::At(int pixels) {
  pixels = std::clamp(pixels, 4, 256);
  auto it = faces_.find(pixels);
  if (it != faces_.end())
    return *it->second;

  auto face = std::make_unique<Face>();
  // Big enough for 224 glyphs at this size, in powers of two.
  int side = 128;
  while (side * side < pixels * pixels * 110 && side < 4096)
    side *= 2;
  std::vector<unsigned char> bitmap(static_cast<std::size_t>(side) *
                                    static_cast<std::size_t>(side));
  std::vector<stbtt_bakedchar> baked(kCount);
  stbtt_BakeFontBitmap(ttf_.data(), 0, static_cast<float>(pixels), bitmap.data(), side, side,
                       kFirst, kCount, baked.data());
  stbtt_fontinfo info;
  stbtt_InitFont(&info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixels));
  face->ascent = static_cast<float>(ascent) * scale;
  face->descent = static_cast<float>(descent) * scale;
  face->lineGap = static_cast<float>(gap) * scale;
  const float inv = 1.0f / static_cast<float>(side);
  for (uint32_t i = 0; i < kCount; ++i) {
    const stbtt_bakedchar& b = baked[i];
    Glyph& g = face->glyphs[i];
    g.offset = {b.xoff, b.yoff};
    g.size = {static_cast<float>(b.x1 - b.x0), static_cast<float>(b.y1 - b.y0)};
    g.uv0 = {static_cast<float>(b.x0) * inv, static_cast<float>(b.y0) * inv};
    g.uv1 = {static_cast<float>(b.x1) * inv, static_cast<float>(b.y1) * inv};
    g.advance = b.xadvance;
  }
  glGenTextures(1, &face->texture);
  glBindTexture(GL_TEXTURE_2D, face->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const Face& ref = *face;
  faces_.emplace(pixels, std::move(face));
  return ref;
}

// Adds up advances alone, without kerning. A line break is not special: it counts as a '?'.
float FontAtlas::Measure(const Face& face, const std::string& utf8) const {
  float w = 0;
  for (uint32_t cp : Decode(utf8))
    w += face.Get(cp).advance;
  return w;
}

std::vector<uint32_t> FontAtlas::Decode(const std::string& utf8) {
  std::vector<uint32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells the length, and 0 marks a byte that cannot start a character. For C3 A9
    // the length is 2, the mask 0x1F leaves 3, and 3 * 64 + 0x29 gives 233.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > utf8.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto n = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      ok = ok && (n & 0xC0) == 0x80;
      cp = (cp << 6) | (n & 0x3F);
    }
    out.push_back(ok ? cp : '?');
    // After a bad sequence only the lead byte is skipped, so a valid character right behind it is
    // still read.
    i += ok ? static_cast<std::size_t>(len) : 1;
  }
  return out;
}

}  // namespace engine
