#include "engine/physics/finite_guard.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

// Past this a position or speed is as lost as NaN: Bullet's broadphase drops a body whose bounds
// overflow and never simulates it again, and squaring such a speed overflows.
constexpr btScalar kLost = 1e6f;

bool Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()) &&
         std::fabs(v.x()) <= kLost && std::fabs(v.y()) <= kLost && std::fabs(v.z()) <= kLost;
}

bool Finite(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return Finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) &&
         std::isfinite(q.z()) && std::isfinite(q.w());
}

bool FiniteForce(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace

bool FiniteGuard::Check(btRigidBody& body, btCollisionWorld& world, const std::string& name) {
  if (Finite(body.getWorldTransform()) && Finite(body.getLinearVelocity()) &&
      Finite(body.getAngularVelocity()) && FiniteForce(body.getTotalForce()) &&
      FiniteForce(body.getTotalTorque())) {
    last_ = body.getWorldTransform();
    return false;
  }
  if (!reported_) {
    Log::Warning("physics: " + name +
                 " moved to a position or speed that is not a finite number; it is put back "
                 "where it last was, at rest");
    reported_ = true;
  }
  body.setWorldTransform(last_);
  body.setInterpolationWorldTransform(last_);
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  // Bullet switches off a body whose bounds overflowed; it is back in the arena now.
  if (body.getActivationState() == DISABLE_SIMULATION)
    body.forceActivationState(ACTIVE_TAG);
  body.activate(true);
  if (body.getBroadphaseHandle() != nullptr)
    world.updateSingleAabb(&body);
  return true;
}

}  // namespace engine
