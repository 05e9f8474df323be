#include <algorithm>

#include "engine/physics/physics_world_impl.h"

namespace engine {

namespace {

// Every point where the body overlaps something solid, at the poses Bullet holds now. A query of
// its own: it leaves the step's manifolds as they are.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  explicit OverlapCallback(const btCollisionObject* self) : self(self) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other != self && other->hasContactResponse() &&
           ContactResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const float depth = -point.getDistance();
    if (depth <= 0)
      return 0;
    // Bullet's normal points from b to a: out of the other object when the body is a.
    const bool selfIsA = a->getCollisionObject() == self;
    const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
    const btVector3 out = selfIsA ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    const auto* otherBody = btRigidBody::upcast(other);
    const bool movable = otherBody && otherBody->getInvMass() > 0;
    overlaps.push_back({other, out, depth, movable});
    return 0;
  }

  struct Overlap {
    const btCollisionObject* other;
    btVector3 out;
    float depth;
    bool otherMoves;
  };
  const btCollisionObject* self;
  std::vector<Overlap> overlaps;
};

// A body may overlap what it rests on by this much; pushing it further out would only part a
// resting contact and start it afresh.
constexpr float kRestingOverlap = 0.01f;

}  // namespace

float PhysicsWorld::DeepestPenetration(const RigidBody& body) const {
  return body.state_ ? body.state_->overlap : 0.0f;
}

// Measured for every moving body after every step, watched or not: Bullet's queries take and
// give back pooled manifolds, which reorders the solver's work, so a measurement made only when
// someone asks would make a watched run differ from an unwatched one.
void PhysicsWorld::Impl::MeasureOverlap(BodyState& bs) {
  bs.overlap = 0;
  if (!bs.inBullet || bs.kinematic || bs.parts.empty())
    return;
  OverlapCallback query(bs.body.get());
  world.contactTest(bs.body.get(), query);
  for (const auto& o : query.overlaps)
    bs.overlap = std::max(bs.overlap, o.depth);
}

// The solver cannot turn a body whose rotation is frozen, so the overlap that a turn written by
// the game opens (a lying bottle's ends swung into the floor, two spinning bottles swung into each
// other) would only be pushed back bit by bit, step after step, while the next turn opens it
// again. Such a body is moved straight out instead: by the deepest point of each thing it
// overlaps, half way when that thing moves too (the other does the rest on its own turn).
// Returns false when there was nothing to move out of.
bool PhysicsWorld::Impl::SettleOverlaps(BodyState& bs) {
  btRigidBody& body = *bs.body;
  world.updateSingleAabb(&body);
  OverlapCallback query(&body);
  world.contactTest(&body, query);
  // What does not move is left in full; what moves is left half way, but never by a move into
  // something that does not (a bottle pressed against a wall by the other is not pushed into it).
  btVector3 fixedPush(0, 0, 0), movingPush(0, 0, 0);
  auto deepestOfItsObject = [&query](std::size_t i) {
    const auto& o = query.overlaps[i];
    for (std::size_t j = 0; j < query.overlaps.size(); ++j) {
      const auto& p = query.overlaps[j];
      if (j != i && p.other == o.other && (p.depth > o.depth || (p.depth == o.depth && j < i)))
        return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < query.overlaps.size(); ++i) {
    const auto& o = query.overlaps[i];
    if (o.depth <= kRestingOverlap || !deepestOfItsObject(i))
      continue;
    if (o.otherMoves)
      movingPush += o.out * ((o.depth - kRestingOverlap) * 0.5f);
    else
      fixedPush += o.out * (o.depth - kRestingOverlap);
  }
  for (const auto& o : query.overlaps) {
    const btScalar into = movingPush.dot(o.out);
    if (!o.otherMoves && o.depth > 0 && into < 0)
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
