#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Material;

// A full-screen pass on the camera's object: after the scene is drawn (before the screen-space
// UI), the frame is copied through the pass's material. Passes run in component order.
class PostProcessPass : public Component {
 public:
  virtual Material* PassMaterial() const = 0;
  // The wave the pass's shader draws: its strength and its centre (fractions of the screen from
  // the lower left), as the material holds them now.
  struct Wave {
    float amount = 0;
    glm::vec2 centre{0.5f};
  };
  virtual Wave PassWave() const = 0;
};

}  // namespace engine
