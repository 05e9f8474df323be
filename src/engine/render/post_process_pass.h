#pragma once

#include "engine/core/component.h"

namespace engine {

class Material;

// A full-screen pass on the camera's object: after the scene is drawn (before the screen-space
// UI), the frame is copied through the pass's material. Passes run in component order.
class PostProcessPass : public Component {
 public:
  virtual Material* PassMaterial() const = 0;
};

}  // namespace engine
