#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/drawn_poses.h"
#include "engine/ui/image.h"

namespace engine {
class Registry;
}

// The floating bar over a bottle: a filled image that keeps itself at a fixed world offset from
// the object it follows. The bottles compute the fraction; the bar only shows it. The window draws
// it moved with its target's drawn pose.
class HealthBar : public engine::Component, public engine::DrawnFollower {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::Image> fillImage;
  engine::Handle<engine::SceneObject> target;
  glm::vec3 offset{0.0f};

  // The fill amount of fillImage; writers clamp to [0, 1] before writing.
  float HealthAmount() const { return fillImage->fillAmount; }
  void SetHealthAmount(float amount) { fillImage->fillAmount = amount; }

  void OnFrame() override;
  glm::vec3 DrawnShift(const engine::DrawnPoses& poses) const override;
};
