#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {
class Registry;
}

// Pins its object to the target's position plus `offset` every frame; does nothing without one.
class Positioner : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::SceneObject> target;
  glm::vec3 offset{0.0f};

  void OnFrame() override;
};
