#pragma once

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "input/control_value_type.h"
#include "input/i_touch_control.h"
#include "input/touch_control_callback.h"

namespace Mirthwell::Input {

// The drag since the press, projected onto an axis: +1 after DragAxisScreenRatio x width / 2
// pixels along a unit axis. Delta reports the change since the last report, across touches.
class DragAxisControl : public ITouchControl<float> {
 public:
  DragAxisControl(glm::vec2 dragAxis, float dragAxisScreenRatio, ControlValueType valueType,
                  TouchControlCallback<float> callback);

  float DragAxisScreenRatio() const { return m_DragAxisScreenRatio; }
  glm::vec2 DragAxis() const { return m_DragAxis; }
  ControlValueType ValueType() const { return m_ValueType; }
  float PrevValue() const { return m_PrevValue; }

  float GetControlValue() const override;
  void Invoke(PointerState pointerState) override;
  void SetCanvasInput(CanvasInput& canvasInput) override;

 private:
  TouchControlCallback<float> ControlCallback;
  engine::Handle<CanvasInput> m_Input;
  float m_DragAxisScreenRatio;
  glm::vec2 m_DragAxis;
  ControlValueType m_ValueType;
  float m_PrevValue = 0.0f;
};

}  // namespace Mirthwell::Input
