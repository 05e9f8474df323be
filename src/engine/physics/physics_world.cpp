#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {

// What a Bullet collision object stands for (its user index); the user pointer is the state.
enum ObjectKind { kBodyObject = 1, kColliderObject = 2 };

// A manifold point counts as touching when the shapes overlap or nearly do, or when the solver
// pushed on it: Bullet keeps points a little apart and resolves some impacts before they meet.
constexpr float kTouchSlop = 1e-3f;
// A pair already touching stays so until it is clearly apart, so a body rocking or turning in
// a resting contact does not report it again and again.
constexpr float kKeepSlop = 1e-2f;
// Bullet drops the point of a rolling or turning contact now and then for a single step; a pair
// ends only once it has been apart for longer than that.
constexpr int kGraceSteps = 1;
// Mass is a divisor; keep a zero or negative one from the scene file out of the solver.
constexpr float kMinMass = 1e-7f;

float DampingFor(float drag, float dt) {
  // Per-step velocity factor max(0, 1 - drag dt), as Bullet's per-second damping fraction.
  if (dt <= 0 || !(drag > 0))
    return 0;
  double factor = std::clamp(1.0 - static_cast<double>(drag) * dt, 0.0, 1.0);
  return static_cast<float>(std::clamp(1.0 - std::pow(factor, 1.0 / dt), 0.0, 1.0));
}

btVector3 FreeAxes(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
                   RigidbodyConstraints z) {
  return {HasAll(c, x) ? 0.0f : 1.0f, HasAll(c, y) ? 0.0f : 1.0f, HasAll(c, z) ? 0.0f : 1.0f};
}

float InnerRadius(const btCollisionShape& shape) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      return std::min({h.x(), h.y(), h.z()});
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return static_cast<const btSphereShape&>(shape).getRadius();
    case CAPSULE_SHAPE_PROXYTYPE:
      return static_cast<const btCapsuleShape&>(shape).getRadius();
    default: {
      btVector3 center;
      btScalar radius;
      shape.getBoundingSphere(center, radius);
      return radius;
    }
  }
}

}  // namespace

struct ColliderState;

struct BodyState {
  RigidBody* component = nullptr;
  int depth = 0;  // in the hierarchy: parents are written back before their children
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> partShapes;
  std::vector<ColliderState*> parts;  // by compound child index
  std::unique_ptr<btRigidBody> body;
  float sweepThreshold = 0;
  bool shapeDirty = true;
  bool inBullet = false;
  uint64_t poseVersion = 0;  // transform version after the world last wrote or read it
  glm::vec3 lockPosition{0.0f};
  glm::quat lockRotation{1, 0, 0, 0};
  btVector3 startVelocity{0, 0, 0};
  // Settings as last given to Bullet.
  bool applied = false;
  float mass = 0;
  bool kinematic = false;
  bool gravityOn = false;
  glm::vec3 gravity{0.0f};
  float drag = -1, angularDrag = -1, dt = -1;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
};

struct ColliderState {
  enum class Kind { Unplaced, Part, Static, Trigger };
  Collider* component = nullptr;
  Kind kind = Kind::Unplaced;
  BodyState* body = nullptr;  // for parts, and for triggers that move with a body
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
  uint64_t poseVersion = 0;
  glm::vec3 scale{1.0f};
};

namespace {

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  if (object->getUserIndex() == kColliderObject)
    return static_cast<ColliderState*>(object->getUserPointer())->component;
  if (object->getUserIndex() != kBodyObject)
    return nullptr;
  const auto* body = static_cast<const BodyState*>(object->getUserPointer());
  if (childIndex < 0 || childIndex >= static_cast<int>(body->parts.size())) {
    childIndex = body->parts.size() == 1 ? 0 : -1;
    if (childIndex < 0)
      return nullptr;
  }
  ColliderState* part = body->parts[static_cast<std::size_t>(childIndex)];
  return part ? part->component : nullptr;
}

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

glm::vec3 ColliderWorldCenter(const Collider& c) {
  return c.transform().TransformPoint(c.center);
}

btTransform ColliderWorldPose(const Collider& c) {
  return btTransform(ToBullet(c.transform().rotation()), ToBullet(ColliderWorldCenter(c)));
}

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

struct PairKey {
  uint64_t a, b;
  friend bool operator<(const PairKey& x, const PairKey& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  }
  friend bool operator==(const PairKey& x, const PairKey& y) { return x.a == y.a && x.b == y.b; }
};

uint64_t KeyOf(const Collider& c) {
  return (static_cast<uint64_t>(c.HandleSlot()) << 32) | c.HandleGeneration();
}

struct Touch {
  PairKey key;
  Collider* a;
  Collider* b;
  const BodyState* bodyA;
  const BodyState* bodyB;
  std::vector<ContactPoint> pointsOnA;  // as seen by a
};

struct Report {
  Handle<Collider> self, other;
  bool trigger;
  Contact contact;  // for contacts
};

}  // namespace

struct PhysicsWorld::Impl {
  Impl() { gContactAddedCallback = CombineMaterials; }
  ~Impl() {
    for (auto& c : colliders) {
      if (c->object)
        world.removeCollisionObject(c->object.get());
    }
    for (auto& b : bodies) {
      if (b->inBullet)
        world.removeRigidBody(b->body.get());
    }
  }

  BodyState* FindBody(const Collider& c) const;
  void Unplace(ColliderState& cs);
  void Place(ColliderState& cs, BodyState* body);
  void Reconcile();
  void RebuildShape(BodyState& bs);
  void ApplySettings(BodyState& bs, const glm::vec3& gravity, float dt);
  void PushState(BodyState& bs);
  void Sweep(BodyState& bs, float dt);
  void SyncObject(ColliderState& cs);
  void WriteBack(BodyState& bs);
  void GatherReports();
  void Dispatch();

  // Bullet's default pools hold thousands of pairs and take most of a scene load to set up; a
  // duel has a few dozen bodies, and a full pool falls back to the heap anyway.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration configuration{PoolSizes()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<ColliderState>> colliders;
  bool placementDirty = false;
  bool orderDirty = false;
  struct Touching {
    PairKey key;
    int missed;  // steps in a row without a touching point
    friend bool operator<(const Touching& x, const Touching& y) { return x.key < y.key; }
  };
  bool WasTouching(const PairKey& key) const {
    return std::binary_search(touching.begin(), touching.end(), Touching{key, 0});
  }
  std::vector<Touching> touching;  // sorted by key; pairs touching after the last step
  std::vector<Touch> current;
  std::vector<Report> reports;
};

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
  if (body.state_)
    return;
  auto state = std::make_unique<BodyState>();
  state->component = &body;
  for (const Transform* t = body.transform().parent(); t; t = t->parent())
    ++state->depth;
  body.state_ = state.get();
  impl_->bodies.push_back(std::move(state));
  impl_->placementDirty = true;
  impl_->orderDirty = true;
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
  BodyState* bs = body.state_;
  if (!bs)
    return;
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
  if (collider.state_)
    return;
  auto state = std::make_unique<ColliderState>();
  state->component = &collider;
  collider.state_ = state.get();
  impl_->colliders.push_back(std::move(state));
  impl_->placementDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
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

bool RigidBody::IsSleeping() const {
  return state_ && state_->inBullet && !state_->body->isActive();
}

// --- placement: which collider belongs to which body ---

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
  int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
  if (cs.kind == ColliderState::Kind::Trigger) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    group = btBroadphaseProxy::SensorTrigger;
    // A trigger riding on a body also notices the static scenery.
    mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger;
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

// --- bodies ---

void PhysicsWorld::Impl::RebuildShape(BodyState& bs) {
  bs.shapeDirty = false;
  const Transform& t = bs.component->transform();
  const glm::vec3 bodyPos = t.position();
  const glm::quat toLocal = glm::conjugate(t.rotation());
  std::vector<ColliderState*> parts;
  for (auto& c : colliders) {
    if (c->kind == ColliderState::Kind::Part && c->body == &bs)
      parts.push_back(c.get());
  }
  std::vector<std::unique_ptr<btCollisionShape>> partShapes;
  std::unique_ptr<btCollisionShape> shape;
  bs.sweepThreshold = 0;
  if (parts.empty()) {
    shape = std::make_unique<btEmptyShape>();
  } else {
    // The dynamic AABB tree only pays off for many children.
    auto compound = std::make_unique<btCompoundShape>(parts.size() > 8);
    float inner = 0;
    for (ColliderState* p : parts) {
      const Collider& c = *p->component;
      partShapes.push_back(c.CreateShape(c.transform().lossyScale()));
      btTransform local(ToBullet(toLocal * c.transform().rotation()),
                        ToBullet(toLocal * (ColliderWorldCenter(c) - bodyPos)));
      compound->addChildShape(local, partShapes.back().get());
      float r = InnerRadius(*partShapes.back());
      inner = inner == 0 ? r : std::min(inner, r);
    }
    bs.sweepThreshold = inner * 0.25f;
    shape = std::move(compound);
  }
  if (!bs.body) {
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.get());
    bs.body = std::make_unique<btRigidBody>(info);
    bs.body->setUserIndex(kBodyObject);
    bs.body->setUserPointer(&bs);
    bs.body->setFlags(bs.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bs.body->setCollisionFlags(bs.body->getCollisionFlags() |
                               btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    bs.poseVersion = 0;  // push the pose it has now
  } else {
    if (bs.inBullet)
      world.removeRigidBody(bs.body.get());
    bs.inBullet = false;
    bs.body->setCollisionShape(shape.get());
  }
  bs.shape = std::move(shape);
  bs.partShapes = std::move(partShapes);
  bs.parts = std::move(parts);
  bs.applied = false;  // mass properties depend on the shape
}

void PhysicsWorld::Impl::ApplySettings(BodyState& bs, const glm::vec3& gravity, float dt) {
  RigidBody& rb = *bs.component;
  btRigidBody& body = *bs.body;
  const float mass = std::isfinite(rb.mass) ? std::max(rb.mass, kMinMass) : 1.0f;
  if (!bs.applied || mass != bs.mass || rb.isKinematic != bs.kinematic || !bs.inBullet) {
    if (bs.inBullet)
      world.removeRigidBody(&body);
    if (rb.isKinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
      // Kinematic, not static: it stays in the list of moving bodies and wakes what it touches.
      body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      btVector3 inertia(0, 0, 0);
      if (bs.parts.empty())
        inertia = btVector3(1, 1, 1) * (mass / 6);
      else
        bs.shape->calculateLocalInertia(mass, inertia);
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(mass, inertia);
      body.updateInertiaTensor();
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0);
    }
    world.addRigidBody(&body);
    bs.inBullet = true;
    bs.mass = mass;
    bs.kinematic = rb.isKinematic;
  }
  if (!bs.applied || rb.useGravity != bs.gravityOn || gravity != bs.gravity) {
    body.setGravity(rb.useGravity ? ToBullet(gravity) : btVector3(0, 0, 0));
    bs.gravityOn = rb.useGravity;
    bs.gravity = gravity;
    body.activate(true);
  }
  if (!bs.applied || rb.drag != bs.drag || rb.angularDrag != bs.angularDrag || dt != bs.dt) {
    body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
    bs.drag = rb.drag;
    bs.angularDrag = rb.angularDrag;
    bs.dt = dt;
  }
  if (!bs.applied || rb.constraints != bs.constraints) {
    using C = RigidbodyConstraints;
    body.setLinearFactor(
        FreeAxes(rb.constraints, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ));
    body.setAngularFactor(
        FreeAxes(rb.constraints, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ));
    bs.constraints = rb.constraints;
    bs.lockPosition = rb.transform().position();
    bs.lockRotation = rb.transform().rotation();
  }
  bs.applied = true;
}

void PhysicsWorld::Impl::PushState(BodyState& bs) {
  RigidBody& rb = *bs.component;
  btRigidBody& body = *bs.body;
  const Transform& t = rb.transform();
  if (t.version() != bs.poseVersion) {
    // The game moved it (or it just joined): the step starts from there.
    glm::vec3 p = t.position();
    glm::quat q = t.rotation();
    btTransform pose(ToBullet(q), ToBullet(p));
    body.setWorldTransform(pose);
    // A kinematic body's velocity comes from the motion between its last pose and this one.
    if (!bs.kinematic)
      body.setInterpolationWorldTransform(pose);
    bs.lockPosition = p;
    bs.lockRotation = q;
    bs.poseVersion = t.version();
    body.activate(true);
  }
  if (rb.wakeRequested_) {
    body.activate(true);
    rb.wakeRequested_ = false;
  }
  if (bs.kinematic) {
    rb.velocityDirty_ = rb.angularVelocityDirty_ = false;
    rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = glm::vec3(0.0f);
    bs.startVelocity = body.getLinearVelocity();
    return;
  }
  const btVector3 linearFactor = body.getLinearFactor();
  if (rb.velocityDirty_) {
    body.setLinearVelocity(ToBullet(rb.velocity_) * linearFactor);
    rb.velocityDirty_ = false;
    body.activate(true);
  }
  if (rb.angularVelocityDirty_) {
    body.setAngularVelocity(ToBullet(rb.angularVelocity_) * body.getAngularFactor());
    rb.angularVelocityDirty_ = false;
    body.activate(true);
  }
  const glm::vec3 zero(0.0f);
  if (rb.impulse_ != zero || rb.velocityChange_ != zero) {
    btVector3 dv = ToBullet(rb.impulse_) * body.getInvMass() + ToBullet(rb.velocityChange_);
    body.setLinearVelocity(body.getLinearVelocity() + dv * linearFactor);
    rb.impulse_ = rb.velocityChange_ = zero;
    body.activate(true);
  }
  if (rb.force_ != zero || rb.acceleration_ != zero) {
    // Forces go in right before the step: Bullet clears them after every step.
    body.applyCentralForce(ToBullet(rb.force_ + rb.acceleration_ * bs.mass));
    rb.force_ = rb.acceleration_ = zero;
    body.activate(true);
  }
  bs.startVelocity = body.getLinearVelocity();
}

// Bullet's own continuous detection skips compound shapes, so a fast body sweeps each of its
// parts along this step's motion and is moved up to the first thing it would hit; the step's
// ordinary contact then stops it.
void PhysicsWorld::Impl::Sweep(BodyState& bs, float dt) {
  btRigidBody& body = *bs.body;
  if (bs.kinematic || bs.parts.empty() || !body.isActive())
    return;
  const btVector3 motion = body.getLinearVelocity() * dt;
  if (motion.length() <= bs.sweepThreshold)
    return;
  const auto& compound = static_cast<const btCompoundShape&>(*bs.shape);
  const btTransform& pose = body.getWorldTransform();
  btScalar fraction = 1;
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    const btCollisionShape* child = compound.getChildShape(i);
    if (!child->isConvex())
      continue;
    btTransform from = pose * compound.getChildTransform(i);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + motion);
    SweepCallback result(&body, from.getOrigin(), to.getOrigin());
    result.m_collisionFilterGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
    result.m_collisionFilterMask = body.getBroadphaseHandle()->m_collisionFilterMask;
    world.convexSweepTest(static_cast<const btConvexShape*>(child), from, to, result);
    if (result.hasHit())
      fraction = std::min(fraction, result.m_closestHitFraction);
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

void PhysicsWorld::Impl::SyncObject(ColliderState& cs) {
  const Transform& t = cs.component->transform();
  if (t.version() == cs.poseVersion)
    return;
  cs.poseVersion = t.version();
  glm::vec3 scale = t.lossyScale();
  if (scale != cs.scale) {
    // Rescaled (walls fitted to the screen): a new shape of the new size.
    BodyState* body = cs.body;
    Unplace(cs);
    Place(cs, body);
    return;
  }
  cs.object->setWorldTransform(ColliderWorldPose(*cs.component));
  world.updateSingleAabb(cs.object.get());
}

void PhysicsWorld::Impl::WriteBack(BodyState& bs) {
  RigidBody& rb = *bs.component;
  btRigidBody& body = *bs.body;
  btTransform pose = body.getWorldTransform();
  btVector3 v = body.getLinearVelocity();
  btVector3 w = body.getAngularVelocity();
  if (!bs.kinematic) {
    using C = RigidbodyConstraints;
    const C c = bs.constraints;
    bool corrected = false;
    // Bullet's factors let frozen axes drift a little over long runs; hold them exactly.
    if (HasAll(c, C::FreezePositionX) || HasAll(c, C::FreezePositionY) ||
        HasAll(c, C::FreezePositionZ)) {
      btVector3 p = pose.getOrigin();
      const C axes[3] = {C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ};
      for (int i = 0; i < 3; ++i) {
        if (HasAll(c, axes[i])) {
          p[i] = bs.lockPosition[i];
          v[i] = 0;
        }
      }
      pose.setOrigin(p);
      corrected = true;
    }
    const C rotAxes[3] = {C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ};
    int frozen = 0, freeAxis = -1;
    for (int i = 0; i < 3; ++i) {
      if (HasAll(c, rotAxes[i]))
        ++frozen;
      else
        freeAxis = i;
    }
    if (frozen == 3) {
      pose.setRotation(ToBullet(bs.lockRotation));
      w = btVector3(0, 0, 0);
      corrected = true;
    } else if (frozen == 2) {
      // Keep only the turn about the free axis since the pose was locked.
      glm::quat d = ToGlm(pose.getRotation()) * glm::conjugate(bs.lockRotation);
      glm::quat twist(d.w, freeAxis == 0 ? d.x : 0, freeAxis == 1 ? d.y : 0,
                      freeAxis == 2 ? d.z : 0);
      float len = glm::length(twist);
      twist = len > 1e-6f ? twist / len : glm::quat(1, 0, 0, 0);
      pose.setRotation(ToBullet(glm::normalize(twist * bs.lockRotation)));
      for (int i = 0; i < 3; ++i) {
        if (i != freeAxis)
          w[i] = 0;
      }
      corrected = true;
    }
    if (corrected) {
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      body.setLinearVelocity(v);
      body.setAngularVelocity(w);
    }
    Transform& t = rb.transform();
    t.SetPosition(ToGlm(pose.getOrigin()));
    t.SetRotation(ToGlm(pose.getRotation()));
  }
  rb.velocity_ = ToGlm(v);
  rb.angularVelocity_ = ToGlm(w);
}

// --- reports ---

void PhysicsWorld::Impl::GatherReports() {
  current.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const btCollisionObject* objA = manifold->getBody0();
    const btCollisionObject* objB = manifold->getBody1();
    for (int i = 0; i < manifold->getNumContacts(); ++i) {
      const btManifoldPoint& p = manifold->getContactPoint(i);
      if (p.getDistance() > kKeepSlop && p.m_appliedImpulse <= 0)
        continue;
      Collider* a = ColliderOf(objA, p.m_index0);
      Collider* b = ColliderOf(objB, p.m_index1);
      if (!a || !b)
        continue;
      const BodyState* bodyA = a->state_->body;
      const BodyState* bodyB = b->state_->body;
      if (bodyA && bodyA == bodyB)
        continue;  // a trigger riding on its own body
      PairKey key{KeyOf(*a), KeyOf(*b)};
      if (key.b < key.a)
        std::swap(key.a, key.b);
      if (p.getDistance() > kTouchSlop && p.m_appliedImpulse <= 0 && !WasTouching(key))
        continue;
      auto it = std::find_if(current.begin(), current.end(),
                             [&](const Touch& t) { return t.key == key; });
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
  }

  std::vector<Touching> now;
  now.reserve(current.size() + touching.size());
  for (const Touch& t : current) {
    now.push_back({t.key, 0});
    if (WasTouching(t.key))
      continue;
    const bool trigger = t.a->isTrigger || t.b->isTrigger;
    Report ra{t.a, t.b, trigger, {}};
    Report rb{t.b, t.a, trigger, {}};
    if (!trigger) {
      auto velocity = [](const BodyState* b) {
        return b ? ToGlm(b->startVelocity) : glm::vec3(0.0f);
      };
      Contact& ca = ra.contact;
      ca.thisCollider = t.a;
      ca.otherCollider = t.b;
      ca.rigidbody = t.bodyA ? t.bodyA->component : nullptr;
      ca.otherRigidbody = t.bodyB ? t.bodyB->component : nullptr;
      ca.relativeVelocity = velocity(t.bodyA) - velocity(t.bodyB);
      ca.contacts = t.pointsOnA;
      Contact& cb = rb.contact;
      cb.thisCollider = t.b;
      cb.otherCollider = t.a;
      cb.rigidbody = ca.otherRigidbody;
      cb.otherRigidbody = ca.rigidbody;
      cb.relativeVelocity = -ca.relativeVelocity;
      for (ContactPoint p : t.pointsOnA) {
        p.normal = -p.normal;
        std::swap(p.thisCollider, p.otherCollider);
        cb.contacts.push_back(p);
      }
    }
    reports.push_back(std::move(ra));
    reports.push_back(std::move(rb));
  }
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

void PhysicsWorld::PhysicsStep(float dt) {
  if (!(dt > 0))
    return;
  Impl& w = *impl_;
  w.Reconcile();
  for (auto& b : w.bodies) {
    if (b->shapeDirty)
      w.RebuildShape(*b);
    w.ApplySettings(*b, gravity_, dt);
    w.PushState(*b);
    if (b->component->collisionDetectionMode != CollisionDetectionMode::Discrete)
      w.Sweep(*b, dt);
  }
  for (std::size_t i = 0; i < w.colliders.size(); ++i) {
    if (w.colliders[i]->object)
      w.SyncObject(*w.colliders[i]);
  }
  // One step of exactly dt: no substeps, no interpolation.
  w.world.stepSimulation(dt, 0, dt);
  for (auto& b : w.bodies)
    w.WriteBack(*b);
  for (auto& b : w.bodies)
    b->poseVersion = b->component->transform().version();
  w.GatherReports();
  w.Dispatch();
}

}  // namespace engine
