#pragma once

#include <utility>

#include "engine/core/handle.h"
#include "input/canvas_input.h"
#include "input/i_touch_control.h"
#include "input/touch_control_callback.h"

namespace Mirthwell::Input {

// What every control has: the surface it is bound to, and the callback that gets its value and
// the pointer's state at each delivery.
template <class T>
class BoundTouchControl : public ITouchControl<T> {
 public:
  explicit BoundTouchControl(TouchControlCallback<T> callback)
      : ControlCallback(std::move(callback)) {}

  void Invoke(PointerState pointerState) override {
    if (ControlCallback)
      ControlCallback(this->GetControlValue(), pointerState);
  }
  void SetCanvasInput(CanvasInput& canvasInput) override { m_Input = &canvasInput; }

 protected:
  TouchControlCallback<T> ControlCallback;
  engine::Handle<CanvasInput> m_Input;
};

}  // namespace Mirthwell::Input
