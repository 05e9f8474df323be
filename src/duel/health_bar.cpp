#include "duel/health_bar.h"

#include "engine/core/transform.h"
#include "engine/scene/registry.h"

void HealthBar::OnFrame() {
  // A bar whose bottle is gone stays where it last was, showing the last fraction.
  if (engine::SceneObject* followed = target.Get())
    transform().SetPosition(followed->transform().position() + offset);
}

glm::vec3 HealthBar::DrawnShift(const engine::DrawnPoses& poses) const {
  const engine::SceneObject* followed = target.Get();
  return followed ? poses.Shift(followed->transform()) : glm::vec3(0.0f);
}

void HealthBar::Register(engine::Registry& r) {
  r.Add<HealthBar>("HealthBar")
      .Field("fillImage", &HealthBar::fillImage)
      .Required()
      .Field("target", &HealthBar::target)
      .Field("offset", &HealthBar::offset);
}
