/*
 * Turns the distance between press and current position into a stick value, using the bound
 * surface's positions and width. Nothing is cached, so each read reflects the surface as it is
 * then.
 */
#include "input/joystick_control.h"

#include <cassert>

#include "input/canvas_input.h"

namespace Mirthwell::Input {

// A diameter ratio of 0.2 is kept as 0.1, which on a surface 1000 pixels wide gives a Radius of
// 100.
JoystickControl::JoystickControl(float diameterRatio, TouchControlCallback<glm::vec2> callback)
    : BoundTouchControl(std::move(callback)), m_RadiusRatio(diameterRatio * 0.5f) {}

float JoystickControl::Radius() const {
  assert(m_Input && "a control reads its value only once bound");
  return m_RadiusRatio * m_Input->PanelWidth();
}

glm::vec2 JoystickControl::GetControlValue() const {
  assert(m_Input && "a control reads its value only once bound");
  glm::vec2 value = (m_Input->CurrentPosition() - m_Input->StartPosition()) / Radius();
  const float length = glm::length(value);
  // An offset of 150 pixels on a radius of 100 gives 1.5 and is cut to 1; 50 gives 0.5 and is
  // kept. At the press point the length is 0, so this test also avoids dividing by zero.
  if (length > 1.0f)
    value /= length;
  return value;
}

}  // namespace Mirthwell::Input
