#pragma once

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "input/i_touch_control.h"
#include "input/touch_control_callback.h"

namespace Mirthwell::Input {

// Reports the tracked pointer's position in pixels with every state.
class TapHoldControl : public ITouchControl<glm::vec2> {
 public:
  explicit TapHoldControl(TouchControlCallback<glm::vec2> callback);

  glm::vec2 GetControlValue() const override;
  void Invoke(PointerState pointerState) override;
  void SetCanvasInput(CanvasInput& canvasInput) override;

 private:
  TouchControlCallback<glm::vec2> ControlCallback;
  engine::Handle<CanvasInput> m_Input;
};

}  // namespace Mirthwell::Input
