/*
 * Passes the bound surface's current position through as the control's value, unscaled and not
 * relative to the press, and keeps no position itself.
 */
#include "input/tap_hold_control.h"

#include <cassert>

#include "input/canvas_input.h"

namespace Mirthwell::Input {

TapHoldControl::TapHoldControl(TouchControlCallback<glm::vec2> callback)
    : BoundTouchControl(std::move(callback)) {}

glm::vec2 TapHoldControl::GetControlValue() const {
  assert(m_Input && "a control reads its value only once bound");
  return m_Input->CurrentPosition();
}

}  // namespace Mirthwell::Input
