/*
 * Computes a signed drag value from the surface's start and current positions and hands it, or its
 * change, to the callback.
 */
#include "input/drag_axis_control.h"

#include <cassert>

#include "input/canvas_input.h"

namespace Mirthwell::Input {

DragAxisControl::DragAxisControl(glm::vec2 dragAxis, float dragAxisScreenRatio,
                                 ControlValueType valueType, TouchControlCallback<float> callback)
    : BoundTouchControl(std::move(callback)),
      m_DragAxisScreenRatio(dragAxisScreenRatio),
      m_DragAxis(dragAxis),
      m_ValueType(valueType) {}

float DragAxisControl::GetControlValue() const {
  assert(m_Input && "a control reads its value only once bound");
  const glm::vec2 drag = m_Input->CurrentPosition() - m_Input->StartPosition();
  // With axis (1, 0), ratio 0.5 and a panel 1000 wide, a drag of 250 to the right gives 2 * 250 /
  // 500 = 1.
  return 2.0f * glm::dot(m_DragAxis, drag) / (m_DragAxisScreenRatio * m_Input->PanelWidth());
}

void DragAxisControl::Invoke(PointerState pointerState) {
  const float value = GetControlValue();
  if (ControlCallback)
    ControlCallback(m_ValueType == ControlValueType::Delta ? value - m_PrevValue : value,
                    pointerState);
  // Stored after the callback and even without one. In Delta mode, values 0.2 and then 0.5 report
  // 0.3 the second time.
  m_PrevValue = value;
}

}  // namespace Mirthwell::Input
