#include "engine/physics/physics_settings.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/registry.h"

namespace engine {

void PhysicsSettings::OnCreate() {
  // As a rate, so 60 gives the very float a 60-frames-per-second frame step is.
  if (std::isfinite(stepsPerSecond) && stepsPerSecond > 0)
    Time::SetFixedDeltaTime(1.0f / stepsPerSecond);
  scene().GetSystem<PhysicsWorld>().SetGravity(gravity);
}

void PhysicsSettings::Register(Registry& r) {
  r.Add<PhysicsSettings>("PhysicsSettings")
      .Field("stepsPerSecond", &PhysicsSettings::stepsPerSecond)
      .Range(1, 1000)
      .Field("gravity", &PhysicsSettings::gravity)
      .Range(-kPhysicalLimit, kPhysicalLimit);
}

}  // namespace engine
