#include "engine/physics/box_collider.h"

#include <algorithm>

#include "engine/physics/bullet_math.h"
#include "engine/scene/registry.h"

namespace engine {

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
  glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(1e-4f));
  auto box = std::make_unique<btBoxShape>(ToBullet(half));
  // Bullet keeps its margin inside the box; a thin box needs a thinner one or it turns round.
  float smallest = std::min({half.x, half.y, half.z});
  if (box->getMargin() > smallest * 0.2f) {
    box->setMargin(smallest * 0.2f);
    box->setImplicitShapeDimensions(ToBullet(half) - btVector3(1, 1, 1) * box->getMargin());
  }
  return box;
}

void BoxCollider::Register(Registry& r) {
  r.Add<BoxCollider>("BoxCollider")
      .Inherit<Collider>()
      .Field("size", &BoxCollider::size)
      .Range(0, kPhysicalLimit);
}

}  // namespace engine
