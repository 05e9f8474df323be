#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {
class Registry;
}

// Spins its object at a constant rate about its own axes.
class Rotator : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  glm::vec3 rotationAxis{0, 1, 0};
  float rotationSpeed = 30;  // degrees per second

  void OnFrame() override;
};
