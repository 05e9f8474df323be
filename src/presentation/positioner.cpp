#include "presentation/positioner.h"

void Positioner::OnFrame() {
  if (engine::SceneObject* t = target.Get())
    transform().SetPosition(t->transform().position() + offset);
}
