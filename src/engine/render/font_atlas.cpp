#include "engine/render/font_atlas.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/platform/file_ops.h"
#include "engine/render/stb_truetype_private.h"

namespace engine {
namespace {
constexpr uint32_t kFirst = 32;
constexpr uint32_t kCount = 224;
constexpr int kSmallest = 4;
constexpr int kLargest = 256;

int NextRung(int rung) {
  return std::max(rung + 1, static_cast<int>(std::lround(static_cast<float>(rung) * 1.125f)));
}
}  // namespace

const FontAtlas::Glyph& FontAtlas::Face::Get(uint32_t codePoint) const {
  if (codePoint < kFirst || codePoint >= kFirst + kCount)
    codePoint = '?';
  return glyphs[codePoint - kFirst];
}

FontAtlas::FontAtlas(const std::string& fontFile) {
  std::string bytes;
  if (const int err = FileOps::Posix().ReadFile(fontFile, kMaxFileBytes, bytes); err != 0)
    throw std::runtime_error("cannot read the font " + fontFile + ": " +
                             FileErrorText(fontFile, err, kMaxFileBytes));
  ttf_.assign(bytes.begin(), bytes.end());
  stbtt_fontinfo info;
  if (ttf_.empty() ||
      !stbtt_InitFont(&info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0)))
    throw std::runtime_error("cannot read the font " + fontFile + ": not a TrueType font");
}

FontAtlas::~FontAtlas() = default;

FontAtlas::Baked FontAtlas::Bake(const std::vector<unsigned char>& ttf, int pixels,
                                 unsigned threads) {
  Baked out;
  // Big enough for 224 glyphs at this size, in powers of two.
  int side = 128;
  while (side * side < pixels * pixels * 110 && side < 4096)
    side *= 2;
  out.side = side;
  out.pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
    return out;
  const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixels));
  // The glyphs go in rows, a pixel apart, as stb's baker lays them out; those that do not fit
  // stay empty.
  struct Place {
    int glyph, x, y, w, h;
  };
  std::vector<Place> places;
  const float inv = 1.0f / static_cast<float>(side);
  int x = 1, y = 1, bottom = 1;
  for (uint32_t i = 0; i < kCount; ++i) {
    const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(kFirst + i));
    int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(&info, g, &advance, &bearing);
    stbtt_GetGlyphBitmapBox(&info, g, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (x + w + 1 >= side) {
      y = bottom;
      x = 1;
    }
    if (y + h + 1 >= side)
      break;
    places.push_back({g, x, y, w, h});
    Glyph& glyph = out.face.glyphs[i];
    glyph.offset = {static_cast<float>(x0), static_cast<float>(y0)};
    glyph.size = {static_cast<float>(w), static_cast<float>(h)};
    glyph.uv0 = {static_cast<float>(x) * inv, static_cast<float>(y) * inv};
    glyph.uv1 = {static_cast<float>(x + w) * inv, static_cast<float>(y + h) * inv};
    glyph.advance = scale * static_cast<float>(advance);
    x += w + 1;
    bottom = std::max(bottom, y + h + 1);
  }
  // Each text size of a screen bakes a face of its own when it first shows, all in the first
  // frame: the glyphs are drawn on a few threads, each into its own place.
  if (threads == 0)
    threads = BakingThreads();
  auto draw = [&](std::size_t first) {
    for (std::size_t k = first; k < places.size(); k += threads) {
      const Place& p = places[k];
      stbtt_MakeGlyphBitmap(&info,
                            out.pixels.data() + p.x + static_cast<std::ptrdiff_t>(p.y) * side, p.w,
                            p.h, side, scale, scale, p.glyph);
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t)
      helpers.emplace_back(draw, t);
    draw(0);
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  out.face.ascent = static_cast<float>(ascent) * scale;
  out.face.descent = static_cast<float>(descent) * scale;
  out.face.lineGap = static_cast<float>(gap) * scale;
  return out;
}

int FontAtlas::Rung(float wanted) {
  int rung = kSmallest;
  while (rung < kLargest && static_cast<float>(rung) < wanted)
    rung = std::min(NextRung(rung), kLargest);
  return rung;
}

int FontAtlas::RungBelow(int rung) {
  int below = kSmallest;
  for (int r = kSmallest; r < rung; r = std::min(NextRung(r), kLargest))
    below = r;
  return below;
}

int FontAtlas::RungAbove(int rung) {
  return std::min(NextRung(rung), kLargest);
}

void FontAtlas::Prefetch(int pixels) {
  ahead_.push_back(std::clamp(pixels, kSmallest, kLargest));
}

unsigned FontAtlas::BakingThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

void FontAtlas::StartAhead(unsigned workers) {
  if (ahead_.empty())
    return;
  // Each worker's share, dealt out in turn so the first asked come first.
  std::vector<std::vector<int>> sizes(std::max(workers, 1u));
  std::vector<std::vector<std::promise<Baked>>> promises(sizes.size());
  std::size_t dealt = 0;
  for (int pixels : ahead_) {
    if (faces_.count(pixels) || baking_.count(pixels))
      continue;
    const std::size_t w = dealt++ % sizes.size();
    promises[w].emplace_back();
    baking_.emplace(pixels, promises[w].back().get_future());
    sizes[w].push_back(pixels);
  }
  ahead_.clear();
  // Faces baked ahead and never asked for (a panel not shown at a size the window left) are
  // dropped past the same bound as the made ones.
  for (auto it = baking_.begin(); it != baking_.end() && baking_.size() > kMaxFaces;) {
    if (it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      it = baking_.erase(it);
    else
      ++it;
  }
  std::erase_if(workers_, [](const std::unique_ptr<Worker>& w) { return w->done.load(); });
  for (std::size_t w = 0; w < sizes.size() && w < dealt; ++w) {
    try {
      auto worker = std::make_unique<Worker>();
      worker->thread = std::jthread(
          [this, done = &worker->done, share = sizes[w], made = std::move(promises[w])]() mutable {
            for (std::size_t k = 0; k < share.size(); ++k)
              made[k].set_value(Bake(ttf_, share[k], 1));
            done->store(true);
          });
      workers_.push_back(std::move(worker));
    } catch (const std::system_error&) {
      // No thread to spare: these faces are baked in place when they are asked for.
      for (int pixels : sizes[w])
        baking_.erase(pixels);
    }
  }
}

const FontAtlas::Face& FontAtlas::At(int pixels) {
  pixels = std::clamp(pixels, kSmallest, kLargest);
  auto it = faces_.find(pixels);
  if (it != faces_.end()) {
    it->second.lastUsed = frame_;
    return *it->second.face;
  }

  Baked baked;
  if (auto pending = baking_.find(pixels); pending != baking_.end()) {
    baked = pending->second.get();
    baking_.erase(pending);
  } else {
    baked = Bake(ttf_, pixels);
    ++bakedInPlace_;
  }
  auto face = std::make_unique<Face>(baked.face);
  face->serial = ++serials_;
  images_.push_back({face->serial, baked.side, std::move(baked.pixels)});
  const Face& ref = *face;
  faces_.emplace(pixels, Made{std::move(face), frame_});
  ForgetUnused();
  return ref;
}

void FontAtlas::ForgetUnused() {
  while (faces_.size() > kMaxFaces) {
    auto oldest = faces_.end();
    for (auto it = faces_.begin(); it != faces_.end(); ++it) {
      if (it->second.lastUsed != frame_ &&
          (oldest == faces_.end() || it->second.lastUsed < oldest->second.lastUsed))
        oldest = it;
    }
    if (oldest == faces_.end())
      return;  // all in use this frame
    dropped_.push_back(oldest->second.face->serial);
    faces_.erase(oldest);
  }
}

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
    i += ok ? static_cast<std::size_t>(len) : 1;
  }
  return out;
}

}  // namespace engine
