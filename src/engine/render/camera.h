#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

// A perspective camera. Plain data: headless runs carry it, the window renderer draws with it.
class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  glm::vec4 backgroundColor{0.1f, 0.1f, 0.12f, 1};

  // Width over height of what it draws onto: the screen.
  float aspect() const;

  // The camera tagged "MainCamera", else the first active one; null when there is none.
  static Camera* Main();
};

}  // namespace engine
