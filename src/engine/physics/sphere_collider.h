/*
 * A collider described by one radius, scaled when its shape is built.
 */
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class Registry;

class SphereCollider : public Collider {
 public:
  static void Register(Registry& registry);
  // Before scaling; CreateShape ignores its sign.
  float radius = 0.5f;

  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
};

}  // namespace engine
