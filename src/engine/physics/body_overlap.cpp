#include <algorithm>

#include "engine/physics/physics_world_impl.h"

namespace engine {

namespace {

// A body may overlap what it rests on by this much; pushing it further out would only part a
// resting contact and start it afresh.
constexpr float kRestingOverlap = 0.01f;

// How far a contact point of the last step is inside, at the poses the two objects hold now.
// Bullet keeps each point on both objects in their own frames, so a move or a turn written
// since (by the game or by settling) shows in the depth without a query of the world.
float DepthNow(const btPersistentManifold& m, const btManifoldPoint& p) {
  const btVector3 onA = m.getBody0()->getWorldTransform() * p.m_localPointA;
  const btVector3 onB = m.getBody1()->getWorldTransform() * p.m_localPointB;
  return -(onA - onB).dot(p.m_normalWorldOnB);
}

bool Solid(const btPersistentManifold& m) {
  return m.getNumContacts() > 0 && m.getBody0()->hasContactResponse() &&
         m.getBody1()->hasContactResponse();
}

// The deepest point where a body overlaps anything solid, at the poses Bullet holds now.
struct DeepestCallback : btCollisionWorld::ContactResultCallback {
  explicit DeepestCallback(const btCollisionObject* self) : self(self) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other != self && other->hasContactResponse() &&
           ContactResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    depth = std::max(depth, -point.getDistance());
    return 0;
  }

  const btCollisionObject* self;
  float depth = 0;
};

}  // namespace

// Measured when asked, once per step, by a query of its own: the step's manifolds only hold
// the points found before the bodies moved, and a pair that met during the step has none yet.
// The query takes its algorithms and manifolds from Bullet's pools and gives them back before
// the next step, leaving the step's own contacts and their order as they were.
float PhysicsWorld::DeepestPenetration(const RigidBody& body) const {
  BodyState* bs = body.state_;
  if (!bs || !bs->inBullet || bs->kinematic || bs->parts.empty())
    return 0.0f;
  if (bs->overlapStep != impl_->steps) {
    DeepestCallback query(bs->body.get());
    impl_->world.contactTest(bs->body.get(), query);
    bs->overlap = query.depth;
    bs->overlapStep = impl_->steps;
  }
  return bs->overlap;
}

// The solver cannot turn a body whose rotation is frozen, so the overlap that a turn written by
// the game opens (a lying bottle's ends swung into the floor, two spinning bottles swung into each
// other) would only be pushed back bit by bit, step after step, while the next turn opens it
// again. Such a body is moved straight out instead: by the deepest point of each thing it
// overlaps, half way when that thing moves too (the other does the rest on its own turn).
// Returns false when there was nothing to move out of.
bool PhysicsWorld::Impl::SettleOverlaps(BodyState& bs) {
  btRigidBody& body = *bs.body;
  // The deepest point of each thing the body is in, as its manifolds show it now.
  overlaps.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
    const bool selfIsA = manifold.getBody0() == &body;
    if ((!selfIsA && manifold.getBody1() != &body) || !Solid(manifold))
      continue;
    const btCollisionObject* other = selfIsA ? manifold.getBody1() : manifold.getBody0();
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
      const btManifoldPoint& point = manifold.getContactPoint(i);
      const float depth = DepthNow(manifold, point);
      if (depth <= 0)
        continue;
      // Bullet's normal points from b to a: out of the other object when the body is a.
      const btVector3 out = selfIsA ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
      auto same = std::find_if(overlaps.begin(), overlaps.end(),
                               [other](const Overlap& o) { return o.other == other; });
      if (same == overlaps.end()) {
        const auto* otherBody = btRigidBody::upcast(other);
        overlaps.push_back({other, out, depth, otherBody && otherBody->getInvMass() > 0});
      } else if (depth > same->depth) {
        same->out = out;
        same->depth = depth;
      }
    }
  }
  // What does not move is left in full; what moves is left half way, but never by a move into
  // something that does not (a bottle pressed against a wall by the other is not pushed into it).
  btVector3 fixedPush(0, 0, 0), movingPush(0, 0, 0);
  for (const Overlap& o : overlaps) {
    if (o.depth <= kRestingOverlap)
      continue;
    if (o.otherMoves)
      movingPush += o.out * ((o.depth - kRestingOverlap) * 0.5f);
    else
      fixedPush += o.out * (o.depth - kRestingOverlap);
  }
  for (const Overlap& o : overlaps) {
    const btScalar into = movingPush.dot(o.out);
    if (!o.otherMoves && into < 0)
      movingPush -= o.out * into;
  }
  btVector3 push = fixedPush + movingPush;
  push *= body.getLinearFactor();
  if (push.isZero())
    return false;
  btTransform pose = body.getWorldTransform();
  pose.setOrigin(pose.getOrigin() + push);
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  world.updateSingleAabb(&body);
  return true;
}

}  // namespace engine
