/*
 * Keeps the list of bodies and colliders in the scene's Bullet world and advances them by one
 * fixed step. Components join and leave through the Add and Remove calls, which tie each to a
 * state object owned here and mark the placement for renewal. PhysicsStep then brings Bullet in
 * line with the components, frees bodies from overlaps, sweeps the fast ones, steps, copies the
 * poses back and sends the reports. The lists must not change between the start of a step and its
 * dispatch, which the asserts enforce.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

PhysicsWorld::PhysicsWorld(Scene&) : impl_(std::make_unique<Impl>()) {}

// Every body and collider has left by now: the scene disables its components before it frees
// them and its systems.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  gravity_ = gravity;
}

std::size_t PhysicsWorld::BodyCount() const {
  return impl_->bodies.size();
}

void PhysicsWorld::AddBody(RigidBody& body) {
  assert(!impl_->stepping && "a body joined the world during its step");
  if (body.state_)
    return;
  auto state = std::make_unique<BodyState>();
  state->component = &body;
  // Counts every ancestor, with or without a body: a root has depth 0, its grandchild 2.
  for (const Transform* t = body.transform().parent(); t; t = t->parent())
    ++state->depth;
  body.state_ = state.get();
  impl_->bodies.push_back(std::move(state));
  impl_->placementDirty = true;
  impl_->orderDirty = true;
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
  assert(!impl_->stepping && "a body left the world during its step");
  BodyState* bs = body.state_;
  if (!bs)
    return;
  // Colliders point at the body's state without owning it, so they are detached before the erase
  // below frees it. Bullet's pointer to the rigid body has to go first for the same reason.
  for (auto& c : impl_->colliders) {
    if (c->body == bs)
      impl_->Unplace(*c);
  }
  if (bs->inBullet)
    impl_->world.removeRigidBody(bs->body.get());
  body.state_ = nullptr;
  std::erase_if(impl_->bodies, [bs](const auto& b) { return b.get() == bs; });
  impl_->placementDirty = true;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  assert(!impl_->stepping && "a collider joined the world during its step");
  if (collider.state_)
    return;
  auto state = std::make_unique<ColliderState>();
  state->component = &collider;
  collider.state_ = state.get();
  impl_->colliders.push_back(std::move(state));
  impl_->placementDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  assert(!impl_->stepping && "a collider left the world during its step");
  ColliderState* cs = collider.state_;
  if (!cs)
    return;
  impl_->Unplace(*cs);
  collider.state_ = nullptr;
  std::erase_if(impl_->colliders, [cs](const auto& c) { return c.get() == cs; });
}

void PhysicsWorld::AcceptPose(RigidBody& body) {
  if (body.state_)
    body.state_->poseVersion = body.transform().version();
}

void PhysicsWorld::PhysicsStep(float dt) {
  // Written this way round, the test turns away a NaN step as well as zero and negative ones.
  if (!(dt > 0))
    return;
  Impl& w = *impl_;
  w.stepping = true;
  w.Reconcile();
  for (auto& b : w.bodies) {
    if (b->shapeDirty)
      w.RebuildShape(*b);
    w.ApplySettings(*b, gravity_, dt);
    w.PushState(*b);
    // Catches bad numbers that came from the game; the same check after the step catches those the
    // solver made, before WriteBack can copy them to the transforms.
    b->guard.Check(*b->body, w.world, b->component->object().name());
  }
  for (std::size_t i = 0; i < w.colliders.size(); ++i) {
    if (w.colliders[i]->object)
      w.SyncObject(*w.colliders[i]);
  }
  // Bodies the physics may not turn, moved out of each other and the scenery; a few rounds, as
  // one body's move can press another.
  constexpr int kSettleRounds = 4;
  for (int round = 0; round < kSettleRounds; ++round) {
    bool moved = false;
    for (auto& b : w.bodies) {
      // SettleOverlaps stands left of the || so that it runs for each such body; the other way
      // round, the first move would short-circuit the rest of the round.
      if (b->inBullet && !b->kinematic &&
          HasAll(b->constraints, RigidbodyConstraints::FreezeRotation))
        moved = w.SettleOverlaps(*b) || moved;
    }
    if (!moved)
      break;
  }
  for (auto& b : w.bodies) {
    if (b->component->collisionDetectionMode != CollisionDetectionMode::Discrete)
      w.Sweep(*b, dt);
  }
  // One step of exactly dt: no substeps, no interpolation.
  w.world.stepSimulation(dt, 0, dt);
  for (auto& b : w.bodies) {
    b->guard.Check(*b->body, w.world, b->component->object().name());
    w.WriteBack(*b);
  }
  // A separate loop, as writing one transform may change the version of another; read too early,
  // that would look like a move by the game.
  for (auto& b : w.bodies)
    b->poseVersion = b->component->transform().version();
  ++w.steps;
  w.GatherReports();
  // Cleared before Dispatch, since a handler that adds or removes a body would otherwise trip the
  // asserts.
  w.stepping = false;
  w.Dispatch();
}

}  // namespace engine
