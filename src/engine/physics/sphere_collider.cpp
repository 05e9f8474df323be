/*
 * Turns a radius and a scale into a Bullet sphere, and registers that radius as a field.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>

#include "engine/physics/bullet_math.h"
#include "engine/scene/registry.h"

namespace engine {

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale) const {
  glm::vec3 s = glm::abs(scale);
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, -3, 2) gives 1.5.
  float r = std::max(std::abs(radius) * std::max({s.x, s.y, s.z}), 1e-4f);
  return std::make_unique<btSphereShape>(r);
}

void SphereCollider::Register(Registry& r) {
  r.Add<SphereCollider>("SphereCollider")
      .Inherit<Collider>()
      .Field("radius", &SphereCollider::radius)
      .Range(0, kPhysicalLimit);
}

}  // namespace engine
