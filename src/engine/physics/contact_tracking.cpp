#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <iterator>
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

std::size_t HashOf(const PairKey& key) {
  // The handle slot sits in the high half of a key: fold it down before the multiply spreads it.
  uint64_t h = key.a ^ (key.b * 0x9E3779B97F4A7C15ull);
  h ^= h >> 32;
  h *= 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(h ^ (h >> 29));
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
  for (const Touch& t : current)
    pairIndex[t.slot] = 0;
  current.clear();
  points.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    for (int i = 0; i < manifold->getNumContacts(); ++i)
      AddTouchingPoint(*manifold, manifold->getContactPoint(i));
  }
}

std::size_t PhysicsWorld::Impl::FindOrAddTouch(const PairKey& key, Collider* a, Collider* b,
                                               const BodyState* bodyA, const BodyState* bodyB) {
  if (pairIndex.size() < 2 * (current.size() + 1)) {
    // Grown, never shrunk: the steady state allocates nothing.
    std::size_t size = std::max<std::size_t>(64, pairIndex.size());
    while (size < 2 * (current.size() + 1))
      size *= 2;
    pairIndex.assign(size, 0);
    for (Touch& t : current) {
      std::size_t s = HashOf(t.key) & (size - 1);
      while (pairIndex[s] != 0)
        s = (s + 1) & (size - 1);
      pairIndex[s] = static_cast<uint32_t>(&t - current.data()) + 1;
      t.slot = s;
    }
  }
  const std::size_t mask = pairIndex.size() - 1;
  std::size_t s = HashOf(key) & mask;
  while (pairIndex[s] != 0) {
    const std::size_t index = pairIndex[s] - 1;
    if (current[index].key == key)
      return index;
    s = (s + 1) & mask;
  }
  current.push_back({key, a, b, bodyA, bodyB, s});
  pairIndex[s] = static_cast<uint32_t>(current.size());
  return current.size() - 1;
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
  const std::size_t index = FindOrAddTouch(key, a, b, bodyA, bodyB);
  const Touch& t = current[index];
  // Bullet's normal points from B to A; each point is stored as seen by the touch's a.
  bool aIsA = t.a == a;
  glm::vec3 normal = ToGlm(p.m_normalWorldOnB);
  ContactPoint cp;
  cp.point = ToGlm(aIsA ? p.getPositionWorldOnB() : p.getPositionWorldOnA());
  cp.normal = aIsA ? normal : -normal;
  cp.thisCollider = t.a;
  cp.otherCollider = t.b;
  cp.separation = p.getDistance();
  points.push_back({index, cp});
}

// A pair that begins touching gets one report for each side.
void PhysicsWorld::Impl::QueueReportsOfNewTouches() {
  for (std::size_t index = 0; index < current.size(); ++index) {
    const Touch& t = current[index];
    if (WasTouching(t.key))
      continue;
    const bool trigger = t.a->isTrigger || t.b->isTrigger;
    NextReport(t.a, t.b, trigger);
    NextReport(t.b, t.a, trigger);
    if (!trigger) {
      Report& ra = reports[reportCount - 2];
      FillContactSeenByA(index, ra.contact);
      FillMirrored(ra.contact, reports[reportCount - 1].contact);
    }
  }
}

// The step's next report, in a kept slot: its point list keeps the room an earlier step gave it.
Report& PhysicsWorld::Impl::NextReport(Collider* self, Collider* other, bool trigger) {
  if (reportCount == reports.size())
    reports.emplace_back();
  Report& r = reports[reportCount++];
  r.self = self;
  r.other = other;
  r.trigger = trigger;
  std::vector<ContactPoint> kept = std::move(r.contact.contacts);
  kept.clear();
  r.contact = Contact{};
  r.contact.contacts = std::move(kept);
  return r;
}

void PhysicsWorld::Impl::FillContactSeenByA(std::size_t touch, Contact& c) const {
  const Touch& t = current[touch];
  auto velocity = [](const BodyState* b) { return b ? ToGlm(b->startVelocity) : glm::vec3(0.0f); };
  c.thisCollider = t.a;
  c.otherCollider = t.b;
  c.rigidbody = t.bodyA ? t.bodyA->component : nullptr;
  c.otherRigidbody = t.bodyB ? t.bodyB->component : nullptr;
  c.relativeVelocity = velocity(t.bodyA) - velocity(t.bodyB);
  for (const TouchPoint& p : points) {
    if (p.touch == touch)
      c.contacts.push_back(p.point);
  }
}

void PhysicsWorld::Impl::FillMirrored(const Contact& seen, Contact& c) {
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
}

// The pairs touching now, and those apart for no longer than the grace steps.
void PhysicsWorld::Impl::AgeTouching() {
  std::vector<Touching>& now = nextTouching;
  now.clear();
  for (const Touch& t : current)
    now.push_back({t.key, 0});
  std::sort(now.begin(), now.end());
  const std::size_t seen = now.size();
  for (const Touching& old : touching) {
    if (old.missed < kGraceSteps &&
        !std::binary_search(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(seen), old))
      now.push_back({old.key, old.missed + 1});
  }
  // Merged into a kept buffer: inplace_merge would take a temporary one from the heap.
  std::vector<Touching>& merged = mergedTouching;
  merged.clear();
  std::merge(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(seen),
             now.begin() + static_cast<std::ptrdiff_t>(seen), now.end(),
             std::back_inserter(merged));
  touching.swap(merged);
}

namespace {

// Sends to the collider's object and, when it differs, to its body's object. `receivers` is
// scratch space, kept between calls so that a report costs no allocation.
template <class Call>
void SendToSide(Collider& collider, RigidBody* body, bool colliderObjectToo,
                std::vector<Handle<Component>>& receivers, Call call) {
  SceneObject* targets[2] = {body ? &body->object() : &collider.object(), nullptr};
  if (colliderObjectToo && body && &body->object() != &collider.object())
    targets[1] = &collider.object();
  for (SceneObject* target : targets) {
    if (!target)
      continue;
    receivers.clear();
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
  // Handlers may switch, move, spawn or destroy anything; the reports hold handles, and no
  // report is added while they run.
  const std::size_t count = reportCount;
  for (std::size_t i = 0; i < count; ++i) {
    Report& r = reports[i];
    Collider* self = r.self.Get();
    Collider* other = r.other.Get();
    if (!self || !other)
      continue;
    if (r.trigger) {
      SendToSide(*self, self->attachedRigidbody(), true, receivers,
                 [other](Component& c) { c.OnTriggerEnter(*other); });
    } else {
      SendToSide(*self, r.contact.rigidbody, false, receivers,
                 [&r](Component& c) { c.OnContact(r.contact); });
    }
  }
  reportCount = 0;
}

}  // namespace engine
