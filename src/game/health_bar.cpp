#include "game/health_bar.h"

#include "engine/core/transform.h"

void HealthBar::OnFrame() {
  // A bar whose bottle is gone stays where it last was, showing the last fraction.
  if (engine::SceneObject* followed = target.Get())
    transform().SetPosition(followed->transform().position() + offset);
}
