#pragma once

#include "engine/physics/collider.h"

namespace engine {

class Registry;

class BoxCollider : public Collider {
 public:
  static void Register(Registry& registry);
  glm::vec3 size{1.0f};  // full extents along the object's axes

  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
};

}  // namespace engine
