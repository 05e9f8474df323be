/*
 * Follows a single pointer through press, drag and release. Press and release reach OnPointerEvent
 * at once, while drags just record positions, which OnFrame turns into one Hold or Drag report per
 * frame. The down flag, the pointer id and the registered count change together, and the guards
 * rely on that.
 */
#include "input/ui_input.h"

#include "engine/platform/screen.h"
#include "engine/scene/registry.h"
#include "util/helpers.h"

namespace Mirthwell::Input {

const PointerEventData* UIInput::PointerMetaData() const {
  // Points into the member itself, so the next accepted event overwrites what the caller sees.
  return m_PointerMetaData ? &*m_PointerMetaData : nullptr;
}

bool UIInput::TracksPointer(const PointerEventData& eventData) const {
  return m_RegisteredPointers != 0 && eventData.pointerId == m_PointerID && m_PointerDown;
}

void UIInput::DiscardCurrentTouch() {
  // Without this guard a second call would take the count below zero.
  if (!m_PointerDown)
    return;
  m_PointerDown = false;
  m_CurrentState = PointerState::None;
  m_PointerID = -1;
  // The count must drop here, because the release of this touch will fail TracksPointer and
  // TakePress refuses presses while the count is above zero.
  m_RegisteredPointers -= 1;
}

bool UIInput::TakePress(const PointerEventData& eventData) {
  if (m_RegisteredPointers > 0)
    return false;
  m_RegisteredPointers += 1;
  m_CurrentState = PointerState::Down;
  m_PointerID = eventData.pointerId;
  m_StartPosition = eventData.position;
  m_PointerMetaData = eventData;
  m_CurrentPosition = eventData.position;
  m_PointerDown = true;
  return true;
}

void UIInput::PointerPressed(const PointerEventData& eventData) {
  if (TakePress(eventData))
    OnPointerEvent(eventData, PointerState::Down);
}

void UIInput::PointerDragged(const PointerEventData& eventData) {
  if (!TracksPointer(eventData))
    return;
  m_PointerMetaData = eventData;
  m_PreviousPosition = m_CurrentPosition;
  m_CurrentPosition = eventData.position;
}

void UIInput::PointerReleased(const PointerEventData& eventData) {
  if (!TracksPointer(eventData))
    return;
  // Tracking is cleared before the handler runs, so the handler already sees no pointer down and a
  // new press can be taken. The current position stays that of the last accepted press or drag;
  // the release position is in the event.
  m_PointerID = -1;
  m_CurrentState = PointerState::Up;
  m_PointerDown = false;
  m_RegisteredPointers -= 1;
  m_PointerMetaData = eventData;
  OnPointerEvent(eventData, PointerState::Up);
}

void UIInput::OnCreate() {
  // Read once: a later change of resolution is not picked up.
  m_PanelWidth = static_cast<float>(engine::Screen::width());
  m_PanelHeight = static_cast<float>(engine::Screen::height());
}

void UIInput::OnFrame() {
  if (!m_PointerDown)
    return;
  // A press always carries its event, so the last one is there whenever a pointer is down.
  const PointerEventData last = m_PointerMetaData.value_or(PointerEventData{});
  if (Helpers::VectorEquals(m_CurrentPosition, m_PreviousPosition)) {
    m_CurrentState = PointerState::Hold;
    OnPointerEvent(last, PointerState::Hold);
  } else {
    m_CurrentState = PointerState::Drag;
    // Catches up with the reported move, so a next frame without drags compares equal and reports
    // Hold. For example, a drag from 10 to 20 reports Drag once, then Hold while the pointer rests
    // at 20.
    m_PreviousPosition = m_CurrentPosition;
    OnPointerEvent(last, PointerState::Drag);
  }
}

void UIInput::OnPointerEvent(const PointerEventData&, PointerState) {}

void UIInput::Register(engine::Registry& r) {
  r.Add<UIInput>("UIInput").Method("DiscardCurrentTouch", &UIInput::DiscardCurrentTouch);
}

}  // namespace Mirthwell::Input
