#pragma once

#include <glm/glm.hpp>

namespace engine {

// Where a portrait window of `preferred` size (9:16) goes on a display whose usable area (the
// screen less panels and docks) is `usable` = (x, y, width, height): as large as preferred, or
// smaller at the same 9:16 when it would not fit with room for the title bar, and centred.
// Returns (x, y, width, height).
glm::ivec4 FitPortraitWindow(glm::ivec4 usable, glm::ivec2 preferred);

// Where a window showing a picture of `size` goes: at that size, or scaled down at its own aspect
// until it fits with room for the title bar, and centred. Returns (x, y, width, height).
glm::ivec4 FitScaledWindow(glm::ivec4 usable, glm::ivec2 size);

}  // namespace engine
