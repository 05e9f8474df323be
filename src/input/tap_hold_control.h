#pragma once

#include <glm/glm.hpp>

#include "input/bound_touch_control.h"

namespace Mirthwell::Input {

// Reports the tracked pointer's position in pixels with every state.
class TapHoldControl : public BoundTouchControl<glm::vec2> {
 public:
  explicit TapHoldControl(TouchControlCallback<glm::vec2> callback);

  glm::vec2 GetControlValue() const override;
};

}  // namespace Mirthwell::Input
