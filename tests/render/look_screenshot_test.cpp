#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "render_test_support.h"

namespace {

using render_test::Image;

struct Size {
  const char* window;
  int width, height;
};
const Size kSizes[] = {{"540x960", 540, 960}, {"1080x1920", 1080, 1920}, {"960x540", 960, 540}};

// The two most common colours of a region, as whole bytes.
std::pair<glm::vec3, glm::vec3> TwoMainColours(const Image& img, glm::ivec4 r) {
  std::map<uint32_t, int> counts;
  for (int y = r.y; y < r.y + r.w; ++y) {
    for (int x = r.x; x < r.x + r.z; ++x) {
      const glm::ivec3 c = glm::ivec3(img.At(x, y) * 255.0f + 0.5f);
      ++counts[static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b)];
    }
  }
  std::pair<uint32_t, int> first{0, 0}, second{0, 0};
  for (const auto& kv : counts) {
    if (kv.second > first.second) {
      second = first;
      first = kv;
    } else if (kv.second > second.second) {
      second = kv;
    }
  }
  auto colour = [](uint32_t v) {
    return glm::vec3((v >> 16) & 255, (v >> 8) & 255, v & 255) / 255.0f;
  };
  return {colour(first.first), colour(second.first)};
}

// Pixels that are neither of two flat colours but a blend of them: what multisampling leaves
// along an edge between two faces, and what a one-sample edge never has.
int BlendedPixels(const Image& img, glm::ivec4 r) {
  const auto [a, b] = TwoMainColours(img, r);
  const glm::vec3 ab = b - a;
  int blended = 0;
  for (int y = r.y; y < r.y + r.w; ++y) {
    for (int x = r.x; x < r.x + r.z; ++x) {
      const glm::vec3 c = img.At(x, y);
      const float t = glm::dot(c - a, ab) / glm::dot(ab, ab);
      const bool onTheWay = t > 0.15f && t < 0.85f && glm::length(a + ab * t - c) < 0.03f;
      blended += onTheWay ? 1 : 0;
    }
  }
  return blended;
}

TEST(FinishedLook, TheArenaEdgesAreSmoothedAtEverySize) {
  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.window);
    const Image img = render_test::Screenshot({"--frames", "2"}, "", s.window);
    ASSERT_EQ(img.width, s.width);
    // The upper left corner, where the ceiling's underside meets the left wall along a slant.
    const glm::ivec4 corner(0, s.height * 85 / 100, s.width / 10, s.height / 10);
    const auto [a, b] = TwoMainColours(img, corner);
    ASSERT_GT(glm::length(a - b), 0.1f) << "no edge in the corner";
    // A slanted edge crosses every row of the region once; blended pixels mark most rows.
    EXPECT_GT(BlendedPixels(img, corner), corner.w / 2);
  }
}

}  // namespace
