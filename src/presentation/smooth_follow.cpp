/*
 * Moves the object a fraction of the way to its goal on each physics step, so it slows as it
 * nears.
 */
#include "presentation/smooth_follow.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/scene/registry.h"

void SmoothFollow::OnPhysicsStep() {
  engine::SceneObject* t = target.Get();
  if (!t)
    return;
  const glm::vec3 goal = t->transform().position() + offset;
  const glm::vec3 p = transform().position();
  // The clamp prevents overshoot: a speed of 60 with a step of 0.02 gives 1.2, cut to 1, which
  // lands on the goal.
  const float k = std::clamp(smoothSpeed * engine::Time::DeltaTime(), 0.0f, 1.0f);
  transform().SetPosition(p + (goal - p) * k);
}

void SmoothFollow::Register(engine::Registry& r) {
  r.Add<SmoothFollow>("SmoothFollow")
      .Field("target", &SmoothFollow::target)
      .Field("smoothSpeed", &SmoothFollow::smoothSpeed)
      .Field("offset", &SmoothFollow::offset);
}
