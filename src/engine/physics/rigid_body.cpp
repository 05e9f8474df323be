#include "engine/physics/rigid_body.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace engine {

void RigidBody::SetVelocity(glm::vec3 v) {
  velocity_ = v;
  velocityDirty_ = true;
}

void RigidBody::SetAngularVelocity(glm::vec3 w) {
  angularVelocity_ = w;
  angularVelocityDirty_ = true;
}

glm::vec3 RigidBody::position() const {
  return transform().position();
}

void RigidBody::SetPosition(glm::vec3 p) {
  transform().SetPosition(p);
}

glm::quat RigidBody::rotation() const {
  return transform().rotation();
}

void RigidBody::SetRotation(glm::quat q) {
  transform().SetRotation(q);
}

void RigidBody::AddForce(glm::vec3 force, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      acceleration_ += force;
      break;
    case ForceMode::Impulse:
      impulse_ += force;
      break;
    case ForceMode::VelocityChange:
      velocityChange_ += force;
      break;
  }
}

void RigidBody::WakeUp() {
  wakeRequested_ = true;
}

void RigidBody::OnEnable() {
  scene().GetSystem<PhysicsWorld>().AddBody(*this);
}

void RigidBody::OnDisable() {
  if (PhysicsWorld* world = scene().FindSystem<PhysicsWorld>())
    world->RemoveBody(*this);
}

}  // namespace engine
