#pragma once

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "input/i_touch_control.h"
#include "input/touch_control_callback.h"

namespace Mirthwell::Input {

// A virtual stick around the press point: the offset divided by Radius, at most length 1.
class JoystickControl : public ITouchControl<glm::vec2> {
 public:
  // `diameterRatio`: the stick's diameter as a share of the surface width.
  JoystickControl(float diameterRatio, TouchControlCallback<glm::vec2> callback);

  float RadiusRatio() const { return m_RadiusRatio; }
  // In pixels: RadiusRatio times the bound surface's width.
  float Radius() const;

  glm::vec2 GetControlValue() const override;
  void Invoke(PointerState pointerState) override;
  void SetCanvasInput(CanvasInput& canvasInput) override;

 private:
  TouchControlCallback<glm::vec2> ControlCallback;
  engine::Handle<CanvasInput> m_Input;
  float m_RadiusRatio;
};

}  // namespace Mirthwell::Input
