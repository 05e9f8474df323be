#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

// Eases its object toward the target's position plus `offset` on every physics step, by
// smoothSpeed × step of the remaining distance. Rotation is left alone.
class SmoothFollow : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> target;
  float smoothSpeed = 0.2f;
  glm::vec3 offset{0.0f};

  void OnPhysicsStep() override;
};
