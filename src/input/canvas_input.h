#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <vector>

#include "engine/core/handle.h"
#include "input/i_touch_control.h"
#include "input/ui_input.h"
#include "input/update_mode.h"
#include "util/current_instance.h"

namespace engine {
class Registry;
}

namespace Mirthwell::Input {

// A control's callback bound or unbound controls while the surface was walking them.
class ControlsChangedDuringDelivery : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The full-screen touch surface: hands every change of its tracked pointer to each bound control,
// in binding order, and polls them while the pointer is held.
class CanvasInput : public UIInput {
 public:
  static void Register(engine::Registry& registry);
  // The surface created last; none once any surface is destroyed.
  static CanvasInput* Instance() { return CurrentInstance<CanvasInput>::Get(); }

  UpdateMode updateMode = UpdateMode::Frame;

  // The surface keeps a share of the control; the same control may be bound more than once.
  void BindControl(std::shared_ptr<ITouchControl<>> control);
  // Removes the first entry that is this very control; nothing when it is not bound.
  void UnbindControl(const ITouchControl<>& control);
  // Removes the first control whose run-time type is exactly `type` (not a subclass).
  void UnbindControlOfType(std::type_index type);
  template <class T>
  void UnbindControlOfType() {
    UnbindControlOfType(std::type_index(typeid(T)));
  }
  void UnbindAllControls();
  const std::vector<std::shared_ptr<ITouchControl<>>>& TouchControls() const {
    return m_TouchControls;
  }

  // A delivery whose controls rebind throws ControlsChangedDuringDelivery to the caller.
  void PointerPressed(const PointerEventData& eventData) override;
  void PointerDragged(const PointerEventData& eventData) override;
  void PointerReleased(const PointerEventData& eventData) override;

  void OnCreate() override;
  void OnStart() override {}
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // The current position as a share of the screen: (0, 0) lower left, (1, 1) upper right.
  glm::vec2 GetTapHoldValue() const;

 private:
  // Invoke on every control in order; `state` null means "the state as it reads at each turn".
  void Deliver(std::optional<PointerState> state);
  void UpdateInput();
  // Runs an engine hook's delivery; a rebinding control is reported in the log, not thrown at
  // the engine.
  void DeliverFromHook(const char* hook, std::optional<PointerState> state);

  std::vector<std::shared_ptr<ITouchControl<>>> m_TouchControls;
  unsigned m_RegistryVersion = 0;
};

}  // namespace Mirthwell::Input
