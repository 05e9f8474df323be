#pragma once

#include <glm/glm.hpp>

#include "input/bound_touch_control.h"
#include "input/control_value_type.h"

namespace Mirthwell::Input {

// The drag since the press, projected onto an axis: +1 after DragAxisScreenRatio x width / 2
// pixels along a unit axis. Delta reports the change since the last report, across touches.
class DragAxisControl : public BoundTouchControl<float> {
 public:
  DragAxisControl(glm::vec2 dragAxis, float dragAxisScreenRatio, ControlValueType valueType,
                  TouchControlCallback<float> callback);

  float DragAxisScreenRatio() const { return m_DragAxisScreenRatio; }
  glm::vec2 DragAxis() const { return m_DragAxis; }
  ControlValueType ValueType() const { return m_ValueType; }
  float PrevValue() const { return m_PrevValue; }

  float GetControlValue() const override;
  // The value, or its change since the last report, to the callback.
  void Invoke(PointerState pointerState) override;

 private:
  float m_DragAxisScreenRatio;
  glm::vec2 m_DragAxis;
  ControlValueType m_ValueType;
  float m_PrevValue = 0.0f;
};

}  // namespace Mirthwell::Input
