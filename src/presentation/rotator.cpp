#include "presentation/rotator.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/registry.h"

void Rotator::OnFrame() {
  engine::Transform& t = transform();
  // Relative to the current orientation, so a tilted object spins about its tilted axis.
  t.SetLocalRotation(t.localRotation() *
                     engine::EulerToQuat(rotationAxis * rotationSpeed * engine::Time::DeltaTime()));
}

void Rotator::Register(engine::Registry& r) {
  r.Add<Rotator>("Rotator")
      .Field("rotationAxis", &Rotator::rotationAxis)
      .Field("rotationSpeed", &Rotator::rotationSpeed);
}
