#pragma once

#include "input/pointer_state.h"

namespace Mirthwell::Input {

class CanvasInput;

// ITouchControl<> is how the touch surface sees every control; ITouchControl<T> adds the value
// of type T that a control computes from the surface's positions.
template <class T = void>
class ITouchControl;

template <>
class ITouchControl<void> {
 public:
  virtual ~ITouchControl() = default;
  virtual void Invoke(PointerState pointerState) = 0;
  virtual void SetCanvasInput(CanvasInput& canvasInput) = 0;
};

template <class T>
class ITouchControl : public ITouchControl<void> {
 public:
  virtual T GetControlValue() const = 0;
};

}  // namespace Mirthwell::Input
