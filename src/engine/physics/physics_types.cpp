#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/type_registration.h"

namespace engine {

namespace {

// The fields every collider type shares; the scene file names them on the concrete type.
template <class T>
TypeBuilder<T>& ColliderFields(TypeBuilder<T>& b) {
  return b.Field("center", static_cast<glm::vec3 T::*>(&Collider::center))
      .Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
      .Field("friction", static_cast<float T::*>(&Collider::friction))
      .Field("bounciness", static_cast<float T::*>(&Collider::bounciness));
}

}  // namespace

void RegisterPhysicsTypes(Registry& r) {
  using C = RigidbodyConstraints;
  auto bit = [](const char* name, C c) {
    return std::pair<std::string, uint32_t>(name, static_cast<uint32_t>(c));
  };
  r.Add<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass)
      .Field("drag", &RigidBody::drag)
      .Field("angularDrag", &RigidBody::angularDrag)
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
      .Property("angularVelocity", &RigidBody::angularVelocity, &RigidBody::SetAngularVelocity)
      .Method("WakeUp", &RigidBody::WakeUp);

  r.Add<PhysicsSettings>("PhysicsSettings")
      .Field("stepsPerSecond", &PhysicsSettings::stepsPerSecond)
      .Field("gravity", &PhysicsSettings::gravity);

  auto box = r.Add<BoxCollider>("BoxCollider");
  ColliderFields(box).Field("size", &BoxCollider::size);
  auto sphere = r.Add<SphereCollider>("SphereCollider");
  ColliderFields(sphere).Field("radius", &SphereCollider::radius);
  auto capsule = r.Add<CapsuleCollider>("CapsuleCollider");
  ColliderFields(capsule)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
