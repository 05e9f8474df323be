#include "engine/physics/collider.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

RigidBody* Collider::attachedRigidbody() const {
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

}  // namespace engine
