#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {
class Registry;
}

// Eases its object toward the target's position plus `offset` on every physics step, by
// smoothSpeed × step of the remaining distance. Rotation is left alone.
class SmoothFollow : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::SceneObject> target;
  float smoothSpeed = 0.2f;
  glm::vec3 offset{0.0f};

  void OnPhysicsStep() override;
};
