#pragma once

#include <glm/glm.hpp>

#include "input/bound_touch_control.h"

namespace Mirthwell::Input {

// A virtual stick around the press point: the offset divided by Radius, at most length 1.
class JoystickControl : public BoundTouchControl<glm::vec2> {
 public:
  // `diameterRatio`: the stick's diameter as a share of the surface width.
  JoystickControl(float diameterRatio, TouchControlCallback<glm::vec2> callback);

  float RadiusRatio() const { return m_RadiusRatio; }
  // In pixels: RadiusRatio times the bound surface's width.
  float Radius() const;

  glm::vec2 GetControlValue() const override;

 private:
  float m_RadiusRatio;
};

}  // namespace Mirthwell::Input
