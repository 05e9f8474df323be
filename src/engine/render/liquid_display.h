#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

// The liquid inside a container. Plain data: the game writes the fill level, the renderer draws
// the surface level in world space, so it stays flat while the container turns.
class LiquidDisplay : public Component {
 public:
  static void Register(Registry& registry);
  // 0 is empty, 1 is full.
  float level = 1;
  glm::vec4 liquidColor{0.95f, 0.35f, 0.2f, 0.85f};

  // Clamped to [0, 1] so that no writer can push the surface out of its container.
  void SetLevel(float fill);
};

}  // namespace engine
