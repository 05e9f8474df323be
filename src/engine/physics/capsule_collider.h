#pragma once

#include "engine/physics/collider.h"

namespace engine {

class Registry;

// A cylinder capped by two half spheres; `height` is the full length, caps included.
class CapsuleCollider : public Collider {
 public:
  static void Register(Registry& registry);
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // axis of the length: 0 x, 1 y, 2 z

  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
};

}  // namespace engine
