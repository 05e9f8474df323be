#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

// The scene's choice of physics step and world gravity, applied when the scene is created. A
// step no longer than the frame's (1/60 s at 60 frames per second) gives every frame a step of
// its own, so no frame repeats the last pose and a tap's launch moves the bottle on the tap's
// frame.
class PhysicsSettings : public Component {
 public:
  static void Register(Registry& registry);
  float stepsPerSecond = 50;  // 0 or less keeps the engine's step
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  void OnCreate() override;
};

}  // namespace engine
