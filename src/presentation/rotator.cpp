#include "presentation/rotator.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

void Rotator::OnFrame() {
  engine::Transform& t = transform();
  // Relative to the current orientation, so a tilted object spins about its tilted axis.
  t.SetLocalRotation(t.localRotation() *
                     engine::EulerToQuat(rotationAxis * rotationSpeed * engine::Time::DeltaTime()));
}
