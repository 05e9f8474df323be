#pragma once

#include <string>

#include <btBulletDynamicsCommon.h>

namespace engine {

// Keeps non-finite numbers out of Bullet. A body whose pose or velocity is no longer finite, or
// beyond a million (a force of 1e38 from the game, a division by zero), would poison the broadphase
// and every body it touches; instead it goes back to the last pose at which it was finite, at rest,
// with one warning for the body, and the next step never sees the bad numbers.
class FiniteGuard {
 public:
  // Remembers the body's state when it is finite; otherwise restores the last finite pose and
  // returns true. `name` says which body in the warning.
  bool Check(btRigidBody& body, btCollisionWorld& world, const std::string& name);

 private:
  btTransform last_ = btTransform::getIdentity();
  bool reported_ = false;
};

}  // namespace engine
