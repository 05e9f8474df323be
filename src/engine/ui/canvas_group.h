#pragma once

#include "engine/core/component.h"

namespace engine {

class Registry;

// Fades a UI element and everything under it: the painter multiplies every colour's alpha by
// the alphas of the groups above it. Presses are not affected.
class CanvasGroup : public Component {
 public:
  static void Register(Registry& registry);
  float alpha = 1.0f;
};

}  // namespace engine
