/*
 * Tells the type registry which members of the physics components can be set by name, and within
 * what limits. RegisterPhysicsTypes takes the components in turn, chaining field, range and check
 * calls on the builder that Add hands back. The collider types go through a shared template that
 * registers the members they inherit, then add their own dimensions. Nothing is simulated or
 * created here; the result is what the registry passed in has recorded.
 */
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/type_registration.h"

namespace engine {

namespace {

// The mass check tests !(mass >= limit) rather than mass < limit, so NaN, which fails every
// comparison, is refused too; exactly 0.001 passes.
constexpr float kMinDynamicMass = 1e-3f;

// The fields every collider type shares; the scene file names them on the concrete type.
template <class T>
TypeBuilder<T>& ColliderFields(TypeBuilder<T>& b) {
  constexpr double L = kPhysicalLimit;
  // &Collider::center is a pointer to a member of the base class; the cast makes it one of T, the
  // type this builder describes. Returning the builder lets the caller chain the fields of its own
  // shape.
  return b.Field("center", static_cast<glm::vec3 T::*>(&Collider::center))
      .Range(-L, L)
      .Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
      .Field("friction", static_cast<float T::*>(&Collider::friction))
      .Range(0, L)
      .Field("bounciness", static_cast<float T::*>(&Collider::bounciness))
      .Range(0, 1);
}

}  // namespace

void RegisterPhysicsTypes(Registry& r) {
  using C = RigidbodyConstraints;
  auto bit = [](const char* name, C c) {
    return std::pair<std::string, uint32_t>(name, static_cast<uint32_t>(c));
  };
  constexpr double L = kPhysicalLimit;
  r.Add<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass)
      .Range(0, L)
      .Field("drag", &RigidBody::drag)
      .Range(0, L)
      .Field("angularDrag", &RigidBody::angularDrag)
      .Range(0, L)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Flags(
          "constraints", &RigidBody::constraints,
          {bit("FreezePositionX", C::FreezePositionX), bit("FreezePositionY", C::FreezePositionY),
           bit("FreezePositionZ", C::FreezePositionZ), bit("FreezeRotationX", C::FreezeRotationX),
           bit("FreezeRotationY", C::FreezeRotationY), bit("FreezeRotationZ", C::FreezeRotationZ),
           bit("FreezePosition", C::FreezePosition), bit("FreezeRotation", C::FreezeRotation),
           bit("FreezeAll", C::FreezeAll)})
      .Enum("collisionDetectionMode", &RigidBody::collisionDetectionMode,
            {"Discrete", "Continuous", "ContinuousDynamic"})
      .Property("velocity", &RigidBody::velocity, &RigidBody::SetVelocity)
      .Range(-L, L)
      .Property("angularVelocity", &RigidBody::angularVelocity, &RigidBody::SetAngularVelocity)
      .Range(-L, L)
      .Check("mass",
             [](const RigidBody& b) {
               // A body the world moves needs a mass; only a kinematic one may do without. A
               // vanishing one (1e-30) takes impulses big enough to fling it through a wall.
               return !b.isKinematic && !(b.mass >= kMinDynamicMass)
                          ? std::string("a dynamic body needs a mass of at least 0.001")
                          : std::string();
             })
      .Method("WakeUp", &RigidBody::WakeUp);

  // The rate becomes a step of 1/rate seconds in OnCreate, so these bounds span steps from 1 s
  // down to 1 ms; the default of 50 gives 0.02 s.
  r.Add<PhysicsSettings>("PhysicsSettings")
      .Field("stepsPerSecond", &PhysicsSettings::stepsPerSecond)
      .Range(1, 1000)
      .Field("gravity", &PhysicsSettings::gravity)
      .Range(-L, L);

  // Each collider's builder gets a name because ColliderFields takes it by non-const reference,
  // which a temporary can't bind to.
  auto box = r.Add<BoxCollider>("BoxCollider");
  ColliderFields(box).Field("size", &BoxCollider::size).Range(0, L);
  auto sphere = r.Add<SphereCollider>("SphereCollider");
  ColliderFields(sphere).Field("radius", &SphereCollider::radius).Range(0, L);
  auto capsule = r.Add<CapsuleCollider>("CapsuleCollider");
  ColliderFields(capsule)
      .Field("radius", &CapsuleCollider::radius)
      .Range(0, L)
      .Field("height", &CapsuleCollider::height)
      .Range(0, L)
      .Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
