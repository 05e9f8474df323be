#include "duel/health_bar.h"

#include "engine/core/transform.h"
#include "engine/scene/registry.h"

void HealthBar::OnFrame() {
  // A bar whose bottle is gone stays where it last was, showing the last fraction.
  if (engine::SceneObject* followed = target.Get())
    transform().SetPosition(followed->transform().position() + offset);
}

const engine::Transform* HealthBar::DrawnLeader() const {
  const engine::SceneObject* followed = target.Get();
  return followed ? &followed->transform() : nullptr;
}

void HealthBar::Register(engine::Registry& r) {
  r.Add<HealthBar>("HealthBar")
      .Field("fillImage", &HealthBar::fillImage)
      .Required()
      .Field("target", &HealthBar::target)
      .Field("offset", &HealthBar::offset);
}
