/*
 * Builds a Bullet capsule along the chosen axis from the collider's radius, height and world
 * scale, and registers those fields for scene files.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>

#include "engine/physics/bullet_math.h"
#include "engine/scene/registry.h"

namespace engine {

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale) const {
  const int axis = std::clamp(direction, 0, 2);
  glm::vec3 s = glm::abs(scale);
  float across = 0;
  for (int i = 0; i < 3; ++i) {
    if (i != axis)
      across = std::max(across, s[i]);
  }
  // The larger cross scale widens the radius. Radius 0.5 and height 2 along y at scale (2, 3, 1)
  // give r = 1 and cylinder = 6 - 2 = 4; a height below 2r leaves a sphere.
  float r = std::max(std::abs(radius) * across, 1e-4f);
  // Bullet's height is the cylinder between the caps.
  float cylinder = std::max(std::abs(height) * s[axis] - 2 * r, 0.0f);
  if (axis == 0)
    return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (axis == 2)
    return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

void CapsuleCollider::Register(Registry& r) {
  constexpr double L = kPhysicalLimit;
  r.Add<CapsuleCollider>("CapsuleCollider")
      .Inherit<Collider>()
      .Field("radius", &CapsuleCollider::radius)
      .Range(0, L)
      .Field("height", &CapsuleCollider::height)
      .Range(0, L)
      .Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
