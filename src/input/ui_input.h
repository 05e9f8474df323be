#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/platform/input.h"
#include "engine/ui/i_drag_handler.h"
#include "engine/ui/i_pointer_down_handler.h"
#include "engine/ui/i_pointer_up_handler.h"
#include "input/pointer_state.h"

namespace engine {
class Registry;
}

namespace Mirthwell::Input {

using PointerEventData = engine::PointerEvent;

// A UI element that tracks one pointer at a time: where it went down, where it is now and where
// it was before its latest move. Subclasses replace the handlers or listen on OnPointerEvent.
class UIInput : public engine::Component,
                public engine::IPointerDownHandler,
                public engine::IDragHandler,
                public engine::IPointerUpHandler {
 public:
  static void Register(engine::Registry& registry);
  float PanelWidth() const { return m_PanelWidth; }
  float PanelHeight() const { return m_PanelHeight; }
  glm::vec2 StartPosition() const { return m_StartPosition; }
  glm::vec2 CurrentPosition() const { return m_CurrentPosition; }
  glm::vec2 PreviousPosition() const { return m_PreviousPosition; }
  // The last event the handlers accepted; null before the first.
  const PointerEventData* PointerMetaData() const;
  PointerState CurrentState() const { return m_CurrentState; }
  bool IsPointerDown() const { return m_PointerDown; }
  int PointerID() const { return m_PointerID; }

  // Forgets the tracked pointer without telling anyone; the rest of that touch is ignored.
  void DiscardCurrentTouch();

  virtual void PointerPressed(const PointerEventData& eventData);
  virtual void PointerDragged(const PointerEventData& eventData);
  virtual void PointerReleased(const PointerEventData& eventData);

  // The UI layer's pointer interfaces.
  void OnPointerDown(const engine::PointerEvent& event) final { PointerPressed(event); }
  void OnDrag(const engine::PointerEvent& event) final { PointerDragged(event); }
  void OnPointerUp(const engine::PointerEvent& event) final { PointerReleased(event); }

  void OnCreate() override;
  void OnStart() override {}
  void OnFrame() override;

 protected:
  virtual void OnPointerEvent(const PointerEventData& eventData, PointerState state);

  // The press and release guards shared by every handler.
  bool TracksPointer(const PointerEventData& eventData) const;
  // Starts tracking the pressed pointer, unless one is tracked already (then false).
  bool TakePress(const PointerEventData& eventData);

  glm::vec2 m_PreviousPosition{0.0f};
  int m_PointerID = -1;
  int m_RegisteredPointers = 0;
  float m_PanelWidth = 0.0f;
  float m_PanelHeight = 0.0f;
  bool m_PointerDown = false;
  PointerState m_CurrentState = PointerState::None;
  glm::vec2 m_StartPosition{0.0f};
  glm::vec2 m_CurrentPosition{0.0f};
  std::optional<PointerEventData> m_PointerMetaData;
};

}  // namespace Mirthwell::Input
