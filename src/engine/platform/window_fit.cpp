#include "engine/platform/window_fit.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The window manager's title bar and frame, which the usable area does not leave room for.
constexpr int kDecorations = 64;
// Below this the game cannot be played; a smaller display gets a window larger than its area.
constexpr int kMinHeight = 320;

}  // namespace

glm::ivec4 FitPortraitWindow(glm::ivec4 usable, glm::ivec2 preferred) {
  // Whole steps of 9 x 16 keep the aspect exact.
  const int roomSteps = std::min((usable.z - kDecorations) / 9, (usable.w - kDecorations) / 16);
  const int steps = std::max(std::min(preferred.y / 16, roomSteps), kMinHeight / 16);
  const int w = steps * 9;
  const int h = steps * 16;
  return {usable.x + (usable.z - w) / 2, usable.y + (usable.w - h) / 2, w, h};
}

glm::ivec4 FitScaledWindow(glm::ivec4 usable, glm::ivec2 size) {
  const float scale = std::min(
      {1.0f, static_cast<float>(usable.z - kDecorations) / static_cast<float>(std::max(size.x, 1)),
       static_cast<float>(usable.w - kDecorations) / static_cast<float>(std::max(size.y, 1))});
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(size.x) * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(size.y) * scale)));
  return {usable.x + (usable.z - w) / 2, usable.y + (usable.w - h) / 2, w, h};
}

}  // namespace engine
