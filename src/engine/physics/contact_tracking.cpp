#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <utility>

#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"

namespace engine {

namespace {

// A manifold point counts as touching when the shapes overlap or nearly do, or when the solver
// pushed on it: Bullet keeps points a little apart and resolves some impacts before they meet.
constexpr float kTouchSlop = 1e-3f;
// A pair already touching stays so until it is clearly apart, so a body rocking or turning in
// a resting contact does not report it again and again.
constexpr float kKeepSlop = 1e-2f;
// Bullet drops the point of a rolling or turning contact now and then for a single step; a pair
// ends only once it has been apart for longer than that.
constexpr int kGraceSteps = 1;

uint64_t KeyOf(const Collider& c) {
  return (static_cast<uint64_t>(c.HandleSlot()) << 32) | c.HandleGeneration();
}

}  // namespace

// Pairs combine their materials by the average, not Bullet's product.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                      const btCollisionObjectWrapper* b, int, int indexB) {
  Collider* ca = ColliderOf(a->getCollisionObject(), indexA);
  Collider* cb = ColliderOf(b->getCollisionObject(), indexB);
  if (ca && cb) {
    point.m_combinedFriction = (ca->friction + cb->friction) * 0.5f;
    point.m_combinedRestitution = (ca->bounciness + cb->bounciness) * 0.5f;
  }
  return true;
}

void PhysicsWorld::Impl::GatherReports() {
  CollectTouches();
  QueueReportsOfNewTouches();
  AgeTouching();
}

// The colliders touching after this step, each pair once, with its points.
void PhysicsWorld::Impl::CollectTouches() {
  current.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    for (int i = 0; i < manifold->getNumContacts(); ++i)
      AddTouchingPoint(*manifold, manifold->getContactPoint(i));
  }
}

void PhysicsWorld::Impl::AddTouchingPoint(const btPersistentManifold& manifold,
                                          const btManifoldPoint& p) {
  if (p.getDistance() > kKeepSlop && p.m_appliedImpulse <= 0)
    return;
  Collider* a = ColliderOf(manifold.getBody0(), p.m_index0);
  Collider* b = ColliderOf(manifold.getBody1(), p.m_index1);
  if (!a || !b)
    return;
  const BodyState* bodyA = a->state_->body;
  const BodyState* bodyB = b->state_->body;
  if (bodyA && bodyA == bodyB)
    return;  // a trigger riding on its own body
  PairKey key{KeyOf(*a), KeyOf(*b)};
  if (key.b < key.a)
    std::swap(key.a, key.b);
  if (p.getDistance() > kTouchSlop && p.m_appliedImpulse <= 0 && !WasTouching(key))
    return;
  auto it =
      std::find_if(current.begin(), current.end(), [&](const Touch& t) { return t.key == key; });
  if (it == current.end()) {
    current.push_back({key, a, b, bodyA, bodyB, {}});
    it = current.end() - 1;
  }
  // Bullet's normal points from B to A; each point is stored as seen by the touch's a.
  bool aIsA = it->a == a;
  glm::vec3 normal = ToGlm(p.m_normalWorldOnB);
  ContactPoint cp;
  cp.point = ToGlm(aIsA ? p.getPositionWorldOnB() : p.getPositionWorldOnA());
  cp.normal = aIsA ? normal : -normal;
  cp.thisCollider = it->a;
  cp.otherCollider = it->b;
  cp.separation = p.getDistance();
  it->pointsOnA.push_back(cp);
}

// A pair that begins touching gets one report for each side.
void PhysicsWorld::Impl::QueueReportsOfNewTouches() {
  for (const Touch& t : current) {
    if (WasTouching(t.key))
      continue;
    const bool trigger = t.a->isTrigger || t.b->isTrigger;
    Report ra{t.a, t.b, trigger, {}};
    Report rb{t.b, t.a, trigger, {}};
    if (!trigger) {
      ra.contact = ContactSeenByA(t);
      rb.contact = Mirrored(ra.contact);
    }
    reports.push_back(std::move(ra));
    reports.push_back(std::move(rb));
  }
}

Contact PhysicsWorld::Impl::ContactSeenByA(const Touch& t) {
  auto velocity = [](const BodyState* b) { return b ? ToGlm(b->startVelocity) : glm::vec3(0.0f); };
  Contact c;
  c.thisCollider = t.a;
  c.otherCollider = t.b;
  c.rigidbody = t.bodyA ? t.bodyA->component : nullptr;
  c.otherRigidbody = t.bodyB ? t.bodyB->component : nullptr;
  c.relativeVelocity = velocity(t.bodyA) - velocity(t.bodyB);
  c.contacts = t.pointsOnA;
  return c;
}

Contact PhysicsWorld::Impl::Mirrored(const Contact& seen) {
  Contact c;
  c.thisCollider = seen.otherCollider;
  c.otherCollider = seen.thisCollider;
  c.rigidbody = seen.otherRigidbody;
  c.otherRigidbody = seen.rigidbody;
  c.relativeVelocity = -seen.relativeVelocity;
  for (ContactPoint p : seen.contacts) {
    p.normal = -p.normal;
    std::swap(p.thisCollider, p.otherCollider);
    c.contacts.push_back(p);
  }
  return c;
}

// The pairs touching now, and those apart for no longer than the grace steps.
void PhysicsWorld::Impl::AgeTouching() {
  std::vector<Touching> now;
  now.reserve(current.size() + touching.size());
  for (const Touch& t : current)
    now.push_back({t.key, 0});
  std::sort(now.begin(), now.end());
  const std::size_t seen = now.size();
  for (const Touching& old : touching) {
    if (old.missed < kGraceSteps &&
        !std::binary_search(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(seen), old))
      now.push_back({old.key, old.missed + 1});
  }
  std::inplace_merge(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(seen), now.end());
  touching = std::move(now);
}

namespace {

// Sends to the collider's object and, when it differs, to its body's object.
template <class Call>
void SendToSide(Collider& collider, RigidBody* body, bool colliderObjectToo, Call call) {
  SceneObject* targets[2] = {body ? &body->object() : &collider.object(), nullptr};
  if (colliderObjectToo && body && &body->object() != &collider.object())
    targets[1] = &collider.object();
  for (SceneObject* target : targets) {
    if (!target)
      continue;
    std::vector<Handle<Component>> receivers;
    for (const auto& c : target->components())
      receivers.emplace_back(c.get());
    for (const Handle<Component>& h : receivers) {
      Component* c = h.Get();
      if (c && !c->IsDestroyed() && c->isActiveAndEnabled())
        call(*c);
    }
  }
}

}  // namespace

void PhysicsWorld::Impl::Dispatch() {
  // Handlers may add or remove anything, including more bodies; work on a copy.
  std::vector<Report> batch;
  batch.swap(reports);
  for (Report& r : batch) {
    Collider* self = r.self.Get();
    Collider* other = r.other.Get();
    if (!self || !other)
      continue;
    if (r.trigger) {
      SendToSide(*self, self->attachedRigidbody(), true,
                 [other](Component& c) { c.OnTriggerEnter(*other); });
    } else {
      SendToSide(*self, r.contact.rigidbody, false, [&r](Component& c) { c.OnContact(r.contact); });
    }
  }
}

}  // namespace engine
