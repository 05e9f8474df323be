/*
 * Copies the target's world position plus the offset with no smoothing; without a target the
 * object stays where it is.
 */
#include "presentation/positioner.h"
#include "engine/scene/registry.h"

void Positioner::OnFrame() {
  if (engine::SceneObject* t = target.Get())
    transform().SetPosition(t->transform().position() + offset);
}

void Positioner::Register(engine::Registry& r) {
  r.Add<Positioner>("Positioner")
      .Field("target", &Positioner::target)
      .Field("offset", &Positioner::offset);
}
