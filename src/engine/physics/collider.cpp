/*
 * Adds a collider to its scene's physics world when enabled and takes it out when disabled, and
 * registers the fields shared by the concrete collider types.
 */
#include "engine/physics/collider.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/registry.h"

namespace engine {

RigidBody* Collider::attachedRigidbody() const {
  // The walk starts at the collider's own object, so a body there wins over one on a parent, and
  // disabled bodies are passed over.
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (RigidBody* body : t->object().GetComponents<RigidBody>()) {
      if (body->enabled())
        return body;
    }
  }
  return nullptr;
}

void Collider::OnEnable() {
  scene().GetSystem<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* world = scene().FindSystem<PhysicsWorld>())
    world->RemoveCollider(*this);
}

// The fields every collider type shares; the scene file names them on the concrete type.
void Collider::Register(Registry& r) {
  constexpr double L = kPhysicalLimit;
  r.AddBase<Collider>("Collider")
      .Field("center", &Collider::center)
      .Range(-L, L)
      .Field("isTrigger", &Collider::isTrigger)
      .Field("friction", &Collider::friction)
      .Range(0, L)
      .Field("bounciness", &Collider::bounciness)
      .Range(0, 1);
}

}  // namespace engine
