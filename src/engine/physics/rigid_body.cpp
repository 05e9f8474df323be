/*
 * Gives game code its handle on a simulated body, mostly by storing requests instead of calling
 * Bullet. Velocities, forces and wake requests collect in members and dirty flags for the physics
 * world to pick up, so their effect waits for a step. Position and rotation are different: they go
 * straight to the transform, and dynamic bodies further down the hierarchy are held where they
 * were. Enabling the component joins it to the world and disabling it takes it out; state_ is null
 * while it is outside.
 */
#include "engine/physics/rigid_body.h"

#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/scene/registry.h"

namespace engine {

// False for a body outside the world or not yet handed to Bullet, so false does not prove that it
// is moving.
bool RigidBody::IsSleeping() const {
  return state_ && state_->inBullet && !state_->body->isActive();
}

void RigidBody::SetVelocity(glm::vec3 v) {
  velocity_ = v;
  velocityDirty_ = true;
  // The velocity is this from now on: kicks asked for before it are replaced, so two launches
  // that reach the same step (each setting the velocity, then adding its kick) give one.
  impulse_ = velocityChange_ = glm::vec3(0.0f);
}

// Unlike SetVelocity, this leaves the kicks already asked for in place.
void RigidBody::SetAngularVelocity(glm::vec3 w) {
  angularVelocity_ = w;
  angularVelocityDirty_ = true;
}

glm::vec3 RigidBody::position() const {
  return transform().position();
}

// Runs the move, then puts dynamic bodies below this one back at their old pose, because a child
// transform is carried along by its parent. With this body at x = 2 and a child body at x = 3, a
// move to x = 5 carries the child to 6, and the loop at the end returns it to 3.
template <class Move>
void RigidBody::MoveAlone(const Move& move) {
  struct Kept {
    RigidBody* body;
    glm::vec3 position;
    glm::quat rotation;
  };
  std::vector<Kept> kept;
  auto gather = [&kept](const Transform& t, const auto& self) -> void {
    // Bottles turn every step: look through the children without collecting their bodies.
    for (Transform* child : t.children()) {
      for (const auto& c : child->object().components()) {
        auto* body = dynamic_cast<RigidBody*>(c.get());
        // Kinematic bodies, and those that are not in the world, are left out and so travel with
        // the parent.
        if (body && !body->IsDestroyed() && body->state_ && !body->isKinematic)
          kept.push_back({body, child->position(), child->rotation()});
      }
      // Descends even below a child that has no body, as one may sit deeper down. A parent is
      // listed before its children, so restoring it can't disturb a child that was already
      // restored.
      self(*child, self);
    }
  };
  gather(transform(), gather);
  move();
  PhysicsWorld* world = kept.empty() ? nullptr : scene().FindSystem<PhysicsWorld>();
  for (const Kept& k : kept) {
    k.body->transform().SetPosition(k.position);
    k.body->transform().SetRotation(k.rotation);
    // Without this the restored pose would have a new transform version and pass for a move by the
    // game. The body being moved is not accepted here, so its own move still counts as one.
    if (world)
      world->AcceptPose(*k.body);
  }
}

void RigidBody::SetPosition(glm::vec3 p) {
  MoveAlone([&] { transform().SetPosition(p); });
}

glm::quat RigidBody::rotation() const {
  return transform().rotation();
}

void RigidBody::SetRotation(glm::quat q) {
  MoveAlone([&] { transform().SetRotation(q); });
}

void RigidBody::AddForce(glm::vec3 force, ForceMode mode) {
  // Each mode has its own sum, and calls before a step add up: two impulses of 2 make 4.
  // SetVelocity clears the impulse and velocity-change sums but leaves force and acceleration
  // alone.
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
  // FindSystem rather than GetSystem: enabling may create the world, but a body that is leaving
  // has no use for a new one.
  if (PhysicsWorld* world = scene().FindSystem<PhysicsWorld>())
    world->RemoveBody(*this);
}

void RigidBody::Register(Registry& r) {
  using C = RigidbodyConstraints;
  auto bit = [](const char* name, C c) {
    return std::pair<std::string, uint32_t>(name, static_cast<uint32_t>(c));
  };
  constexpr double L = kPhysicalLimit;
  // A body the world moves needs a mass; only a kinematic one may do without. A vanishing one
  // (1e-30) takes impulses big enough to fling it through a wall.
  constexpr float kMinDynamicMass = 1e-3f;
  r.Add<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass)
      .Range(0, L)
      .Field("drag", &RigidBody::drag)
      .Range(0, L)
      .Field("angularDrag", &RigidBody::angularDrag)
      .Range(0, L)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Flags(
          "constraints", &RigidBody::constraints,
          {bit("FreezePositionX", C::FreezePositionX), bit("FreezePositionY", C::FreezePositionY),
           bit("FreezePositionZ", C::FreezePositionZ), bit("FreezeRotationX", C::FreezeRotationX),
           bit("FreezeRotationY", C::FreezeRotationY), bit("FreezeRotationZ", C::FreezeRotationZ),
           bit("FreezePosition", C::FreezePosition), bit("FreezeRotation", C::FreezeRotation),
           bit("FreezeAll", C::FreezeAll)})
      .Enum("collisionDetectionMode", &RigidBody::collisionDetectionMode,
            {"Discrete", "Continuous", "ContinuousDynamic"})
      .Property("velocity", &RigidBody::velocity, &RigidBody::SetVelocity)
      .Range(-L, L)
      .Property("angularVelocity", &RigidBody::angularVelocity, &RigidBody::SetAngularVelocity)
      .Range(-L, L)
      .Check("mass",
             [](const RigidBody& b) {
               // A dynamic mass of 0.0005 gets the message, and so does NaN, since the negated
               // comparison is then true; a kinematic body passes with any mass.
               return !b.isKinematic && !(b.mass >= kMinDynamicMass)
                          ? std::string("a dynamic body needs a mass of at least 0.001")
                          : std::string();
             })
      .Method("WakeUp", &RigidBody::WakeUp);
}

}  // namespace engine
