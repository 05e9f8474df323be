#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

// Something a canvas draws. Enabled graphics with raycastTarget set catch presses.
class Graphic : public Component {
 public:
  static void Register(Registry& registry);
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  // Active, enabled, a raycast target, and under a screen point on a screen-space canvas.
  bool CatchesPointAt(const glm::vec2& screenPoint) const;
};

}  // namespace engine
