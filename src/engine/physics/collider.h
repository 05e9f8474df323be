#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.h"

class btCollisionShape;

namespace engine {

class Registry;

class RigidBody;
struct ColliderState;

// Base of the collision shapes. A collider belongs to the nearest enabled body on its object or
// above it, as one part of that body's compound shape; without one it is static. A trigger
// detects what enters it and pushes nothing. Shape sizes are read when the collider joins the
// world (the object's scale included); a static collider or trigger also follows later moves
// and rescales of its object.
class Collider : public Component {
 public:
  static void Register(Registry& registry);
  glm::vec3 center{0.0f};  // offset in the object's own axes
  bool isTrigger = false;
  // Physics material. A pair touching uses the average of the two colliders' values.
  float friction = 0.6f;
  float bounciness = 0;

  // The body this collider moves with; null when static.
  RigidBody* attachedRigidbody() const;
  // True while the collider is part of its scene's world.
  bool IsInWorld() const { return state_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

  // The shape in the object's own axes, sized by `scale` (the object's world scale).
  virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;

 private:
  friend class PhysicsWorld;
  ColliderState* state_ = nullptr;  // owned by the world while the collider is in it
};

}  // namespace engine
