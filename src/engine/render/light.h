#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

// A directional light shining along its object's forward axis. The renderer uses the first
// active one; without any, the scene is lit from the upper front.
class Light : public Component {
 public:
  static void Register(Registry& registry);
  glm::vec3 color{1.0f};
  float intensity = 1.0f;
  // Light that reaches every face, so the shadowed sides keep their colour.
  glm::vec3 ambient{0.45f};
};

}  // namespace engine
