/*
 * Carries state between scene components and their Bullet bodies around a physics step.
 * RebuildShape turns a body's colliders into one Bullet shape, ApplySettings copies mass, gravity,
 * drag and constraints where they differ from the values cached in BodyState, PushState hands over
 * moved poses, velocities and forces, and WriteBack returns the result. RebuildShape takes the
 * body out of the world and clears `applied`, so ApplySettings has to run after it to put the body
 * back. PushState and WriteBack use the mass, kinematic flag and lock pose cached there.
 */
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"

namespace engine {

namespace {

// Mass is a divisor; keep a zero or negative one from the scene file out of the solver.
constexpr float kMinMass = 1e-7f;

float DampingFor(float drag, float dt) {
  // Per-step velocity factor max(0, 1 - drag dt), as Bullet's per-second damping fraction.
  if (dt <= 0 || !(drag > 0))
    return 0;
  double factor = std::clamp(1.0 - static_cast<double>(drag) * dt, 0.0, 1.0);
  // Bullet multiplies velocity by pow(1 - damping, dt) each step, so the wanted factor is raised
  // to 1 / dt first. With drag 2 and dt 0.02 the factor is 0.96, 0.96^50 is about 0.13 and the
  // damping about 0.87; Bullet's 0.13^0.02 gives 0.96 again.
  return static_cast<float>(std::clamp(1.0 - std::pow(factor, 1.0 / dt), 0.0, 1.0));
}

// Builds a Bullet axis factor, 0 for a frozen axis and 1 for a free one. The caller passes the
// three flags to test, so position and rotation share it.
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

// The Bullet body is created on the first call and afterwards only changes its shape, so pointers
// to it stay valid across rebuilds.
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
  // Sweep skips a body that moves no farther than this in a step. It becomes a quarter of the
  // smallest inner radius: a box with half extents 0.5, 0.2 and 1 gives 0.05.
  bs.sweepThreshold = 0;
  const auto localPose = [&](const Collider& c) {
    return btTransform(ToBullet(toLocal * c.transform().rotation()),
                       ToBullet(toLocal * (ColliderWorldCenter(c) - bodyPos)));
  };
  if (parts.empty()) {
    shape = std::make_unique<btEmptyShape>();
  } else if (parts.size() == 1 && &parts.front()->component->transform() == &t &&
             parts.front()->component->center == glm::vec3(0.0f)) {
    // One collider where the body is: its own shape, as a compound of one costs every contact
    // an extra level of dispatch.
    const Collider& c = *parts.front()->component;
    shape = c.CreateShape(c.transform().lossyScale());
    bs.sweepThreshold = InnerRadius(*shape) * 0.25f;
  } else {
    // The dynamic AABB tree only pays off for many children.
    auto compound = std::make_unique<btCompoundShape>(parts.size() > 8);
    float inner = 0;
    // Children are added in the order of `parts`, because ColliderOf uses Bullet's child index to
    // look up the collider there.
    for (ColliderState* p : parts) {
      const Collider& c = *p->component;
      partShapes.push_back(c.CreateShape(c.transform().lossyScale()));
      compound->addChildShape(localPose(c), partShapes.back().get());
      float r = InnerRadius(*partShapes.back());
      // Zero means no part has been measured yet, so the first radius is taken as it is.
      inner = inner == 0 ? r : std::min(inner, r);
    }
    bs.sweepThreshold = inner * 0.25f;
    shape = std::move(compound);
  }
  if (!bs.body) {
    // The mass of 1 is provisional; `applied` is cleared below, which makes ApplySettings set the
    // real mass and inertia.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.get());
    bs.body = std::make_unique<btRigidBody>(info);
    bs.body->setUserIndex(kBodyObject);
    bs.body->setUserPointer(&bs);
    // Without this flag, adding the body to the world would replace its own gravity with the
    // world's.
    bs.body->setFlags(bs.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bs.body->setCollisionFlags(bs.body->getCollisionFlags() |
                               btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    bs.poseVersion = 0;  // push the pose it has now
  } else {
    // The broadphase entry and cached contacts belong to the old shape, so the body leaves the
    // world before the swap.
    if (bs.inBullet)
      world.removeRigidBody(bs.body.get());
    bs.inBullet = false;
    bs.body->setCollisionShape(shape.get());
  }
  // The body already points at the new shape, so the old one can be freed here. A compound holds
  // plain pointers to its children, so partShapes must live as long as it does.
  bs.shape = std::move(shape);
  bs.partShapes = std::move(partShapes);
  bs.parts = std::move(parts);
  bs.applied = false;  // mass properties depend on the shape
}

void PhysicsWorld::Impl::ApplySettings(BodyState& bs, const glm::vec3& gravity, float dt) {
  RigidBody& rb = *bs.component;
  btRigidBody& body = *bs.body;
  // Infinite or NaN mass becomes 1, while zero or negative mass becomes kMinMass.
  const float mass = std::isfinite(rb.mass) ? std::max(rb.mass, kMinMass) : 1.0f;
  // Bullet picks a body's collision group from its flags when it is added, so a switch between
  // kinematic and dynamic needs removal and a fresh add.
  if (!bs.applied || mass != bs.mass || rb.isKinematic != bs.kinematic || !bs.inBullet) {
    if (bs.inBullet)
      world.removeRigidBody(&body);
    if (rb.isKinematic) {
      // Zero mass makes Bullet mark the body static, which is why that flag is cleared next.
      body.setMassProps(0, btVector3(0, 0, 0));
      // Kinematic, not static: it stays in the list of moving bodies and wakes what it touches.
      body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      btVector3 inertia(0, 0, 0);
      // An empty shape cannot compute inertia, so a solid unit cube stands in: mass * (1 + 1) /
      // 12, or 0.5 per axis for mass 3.
      if (bs.parts.empty())
        inertia = btVector3(1, 1, 1) * (mass / 6);
      else
        bs.shape->calculateLocalInertia(mass, inertia);
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(mass, inertia);
      body.updateInertiaTensor();
      // The plain setter does not leave DISABLE_DEACTIVATION, so a body that was kinematic needs
      // the forced one to be able to sleep again.
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0);
    }
    if (bs.parts.empty()) {
      // A body with no collider touches nothing: out of every pair, it neither joins nor wakes
      // the islands of the bodies around it (a shattered bottle's hidden body among its pieces).
      world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, 0);
    } else {
      world.addRigidBody(&body);
    }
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
  // The step length counts as a setting here because DampingFor's result depends on it.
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
    // WriteBack holds frozen axes at this pose; PushState replaces it whenever the game moves the
    // body.
    bs.lockPosition = rb.transform().position();
    bs.lockRotation = rb.transform().rotation();
  }
  bs.applied = true;
}

// Set velocities go in before impulses, so a velocity and an impulse given before the same step
// add up instead of the velocity erasing the impulse.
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
    // Dropped rather than kept, or they would pile up and act all at once when the body turns
    // dynamic.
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
    // An impulse is divided by mass and a velocity change is not: impulse 10 on mass 5 adds 2,
    // velocity change 2 adds 2 at any mass.
    btVector3 dv = ToBullet(rb.impulse_) * body.getInvMass() + ToBullet(rb.velocityChange_);
    body.setLinearVelocity(body.getLinearVelocity() + dv * linearFactor);
    rb.impulse_ = rb.velocityChange_ = zero;
    body.activate(true);
  }
  // Bullet divides force by mass, so acceleration is first multiplied by the cached mass, the same
  // clamped value the solver has.
  if (rb.force_ != zero || rb.acceleration_ != zero) {
    // Forces go in right before the step: Bullet clears them after every step.
    body.applyCentralForce(ToBullet(rb.force_ + rb.acceleration_ * bs.mass));
    rb.force_ = rb.acceleration_ = zero;
    body.activate(true);
  }
  // Taken before the solver runs, as contact reports need the speed before the impact.
  bs.startVelocity = body.getLinearVelocity();
}

// A kinematic body only reports its velocities, since its transform drives Bullet and not the
// other way round.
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
      // Dropping the other two components leaves the turn about the free axis. With y free, (0.5,
      // 0.5, 0.5, 0.5) in w, x, y, z order becomes (0.5, 0, 0.5, 0), normalized to (0.707, 0,
      // 0.707, 0), a quarter turn about y.
      glm::quat twist(d.w, freeAxis == 0 ? d.x : 0, freeAxis == 1 ? d.y : 0,
                      freeAxis == 2 ? d.z : 0);
      float len = glm::length(twist);
      // The length nears zero after a half turn about a frozen axis; the locked rotation is then
      // used unturned, which avoids dividing by zero.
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
  // The dirty flags stay untouched, so PushState does not send these values back as if the game
  // had set them.
  rb.velocity_ = ToGlm(v);
  rb.angularVelocity_ = ToGlm(w);
}

}  // namespace engine
