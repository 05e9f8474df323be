#include "engine/physics/physics_world_impl.h"

#include <algorithm>

namespace engine {

namespace {

// Below this share of the motion going into a surface, the sweep treats the contact as grazing.
constexpr btScalar kGrazing = 0.05f;

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btCollisionObject* self, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(self), motion(to - from) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other != self && other->hasContactResponse() &&
           ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                           bool normalInWorldSpace) override {
    btVector3 normal =
        normalInWorldSpace
            ? result.m_hitNormalLocal
            : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // Sliding along or leaving a surface is no impact. A body resting on the floor while it
    // flies sideways meets the floor with a hair of downward motion; counting that as the first
    // hit would stop the sweep at once and let the body pass into the wall it is heading for.
    if (normal.dot(motion) >= -kGrazing * motion.length())
      return 1;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }

  const btCollisionObject* self;
  btVector3 motion;
};

}  // namespace

// Bullet's own continuous detection skips compound shapes, so a fast body sweeps each of its
// parts (or its one shape) along this step's motion and is moved up to the first thing it would
// hit; the step's ordinary contact then stops it.
void PhysicsWorld::Impl::Sweep(BodyState& bs, float dt) {
  btRigidBody& body = *bs.body;
  if (bs.kinematic || bs.parts.empty() || !body.isActive())
    return;
  const btVector3 motion = body.getLinearVelocity() * dt;
  if (motion.length() <= bs.sweepThreshold)
    return;
  const btTransform& pose = body.getWorldTransform();
  btScalar fraction = 1;
  const auto sweep = [&](const btCollisionShape* part, const btTransform& from) {
    if (!part->isConvex())
      return;
    btTransform to = from;
    to.setOrigin(from.getOrigin() + motion);
    SweepCallback result(&body, from.getOrigin(), to.getOrigin());
    result.m_collisionFilterGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
    result.m_collisionFilterMask = body.getBroadphaseHandle()->m_collisionFilterMask;
    world.convexSweepTest(static_cast<const btConvexShape*>(part), from, to, result);
    if (result.hasHit())
      fraction = std::min(fraction, result.m_closestHitFraction);
  };
  if (bs.shape->isCompound()) {
    const auto& compound = static_cast<const btCompoundShape&>(*bs.shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
      sweep(compound.getChildShape(i), pose * compound.getChildTransform(i));
  } else {
    sweep(bs.shape.get(), pose);
  }
  if (fraction >= 1)
    return;
  // A hair past the first touch, so every part that meets the obstacle there (a flat face
  // as well as a round one) gets its contact in this step.
  const btScalar length = motion.length();
  fraction = std::min<btScalar>(1, fraction + std::min(0.02f, bs.sweepThreshold) / length);
  btTransform advanced = pose;
  advanced.setOrigin(pose.getOrigin() + motion * fraction);
  body.setWorldTransform(advanced);
  body.setInterpolationWorldTransform(advanced);
}

}  // namespace engine
