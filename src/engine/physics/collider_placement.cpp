/*
 * Decides how each collider exists in Bullet: as a part of a body's shape, or as a collision
 * object of its own when it is a trigger or has no body. Reconcile works out the wanted kind and
 * body, and runs Unplace and then Place on colliders where either differs. Parts only mark their
 * body's shape dirty, leaving the work to RebuildShape, while SyncObject keeps separate objects in
 * line with their transforms.
 */
#include "engine/physics/physics_world_impl.h"

#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"

namespace engine {

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  if (object->getUserIndex() == kColliderObject)
    return static_cast<ColliderState*>(object->getUserPointer())->component;
  if (object->getUserIndex() != kBodyObject)
    return nullptr;
  const auto* body = static_cast<const BodyState*>(object->getUserPointer());
  // A body using its collider's own shape has no children, so the index may be out of range. With
  // one part, index -1 means part 0; with three it is ambiguous and gives null.
  if (childIndex < 0 || childIndex >= static_cast<int>(body->parts.size())) {
    childIndex = body->parts.size() == 1 ? 0 : -1;
    if (childIndex < 0)
      return nullptr;
  }
  ColliderState* part = body->parts[static_cast<std::size_t>(childIndex)];
  return part ? part->component : nullptr;
}

glm::vec3 ColliderWorldCenter(const Collider& c) {
  return c.transform().TransformPoint(c.center);
}

btTransform ColliderWorldPose(const Collider& c) {
  return btTransform(ToBullet(c.transform().rotation()), ToBullet(ColliderWorldCenter(c)));
}

// Goes by `state_`, not the enabled flag, so it finds the nearest body that has a BodyState to
// attach to.
BodyState* PhysicsWorld::Impl::FindBody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    for (RigidBody* body : t->object().GetComponents<RigidBody>()) {
      if (body->state_)
        return body->state_;
    }
  }
  return nullptr;
}

void PhysicsWorld::Impl::Unplace(ColliderState& cs) {
  if (cs.kind == ColliderState::Kind::Part) {
    for (ColliderState*& p : cs.body->parts) {
      if (p == &cs)
        p = nullptr;
    }
    cs.body->shapeDirty = true;
  }
  if (cs.object) {
    // The world and the object hold plain pointers, so the object leaves the world first and is
    // freed before its shape.
    world.removeCollisionObject(cs.object.get());
    cs.object.reset();
    cs.shape.reset();
  }
  cs.kind = ColliderState::Kind::Unplaced;
  cs.body = nullptr;
}

void PhysicsWorld::Impl::Place(ColliderState& cs, BodyState* body) {
  cs.body = body;
  if (!cs.component->isTrigger && body) {
    cs.kind = ColliderState::Kind::Part;
    body->shapeDirty = true;
    return;
  }
  cs.kind = cs.component->isTrigger ? ColliderState::Kind::Trigger : ColliderState::Kind::Static;
  cs.scale = cs.component->transform().lossyScale();
  cs.shape = cs.component->CreateShape(cs.scale);
  cs.object = std::make_unique<btCollisionObject>();
  cs.object->setCollisionShape(cs.shape.get());
  cs.object->setUserIndex(kColliderObject);
  cs.object->setUserPointer(&cs);
  cs.object->setWorldTransform(ColliderWorldPose(*cs.component));
  cs.poseVersion = cs.component->transform().version();
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  int group = btBroadphaseProxy::StaticFilter;
  // Static objects ignore each other, as neither can move into the other.
  int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
  if (cs.kind == ColliderState::Kind::Trigger) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    group = btBroadphaseProxy::SensorTrigger;
    // A trigger riding on a body also notices the static scenery.
    mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger;
    // The bit is still set at this point, so the exclusive or clears it.
    if (!body)
      mask ^= btBroadphaseProxy::StaticFilter;
    flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    cs.object->setFriction(cs.component->friction);
    cs.object->setRestitution(cs.component->bounciness);
  }
  cs.object->setCollisionFlags(flags);
  world.addCollisionObject(cs.object.get(), group, mask);
}

void PhysicsWorld::Impl::Reconcile() {
  for (auto& c : colliders) {
    // `isTrigger` is a plain field that announces no change, so it is compared with the current
    // kind on each call.
    if (c->kind != ColliderState::Kind::Unplaced &&
        (c->kind == ColliderState::Kind::Trigger) != c->component->isTrigger)
      placementDirty = true;
  }
  if (orderDirty) {
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](const auto& x, const auto& y) { return x->depth < y->depth; });
    orderDirty = false;
  }
  if (!placementDirty)
    return;
  placementDirty = false;
  for (auto& c : colliders) {
    BodyState* body = FindBody(*c->component);
    ColliderState::Kind kind =
        c->component->isTrigger ? ColliderState::Kind::Trigger
                                : (body ? ColliderState::Kind::Part : ColliderState::Kind::Static);
    if (c->kind == kind && c->body == body)
      continue;
    Unplace(*c);
    Place(*c, body);
  }
}

// Meant for colliders with an object of their own; a Part has none to move.
void PhysicsWorld::Impl::SyncObject(ColliderState& cs) {
  const Transform& t = cs.component->transform();
  if (t.version() == cs.poseVersion)
    return;
  cs.poseVersion = t.version();
  glm::vec3 scale = t.lossyScale();
  if (scale != cs.scale) {
    // Rescaled (walls fitted to the screen): a new shape of the new size.
    BodyState* body = cs.body;
    // Unplace clears `cs.body`, so Place needs the copy taken before it.
    Unplace(cs);
    Place(cs, body);
    return;
  }
  cs.object->setWorldTransform(ColliderWorldPose(*cs.component));
  world.updateSingleAabb(cs.object.get());
}

}  // namespace engine
