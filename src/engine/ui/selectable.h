#pragma once

#include "engine/core/component.h"
#include "engine/ui/i_pointer_down_handler.h"
#include "engine/ui/i_pointer_up_handler.h"

namespace engine {

class Registry;

// A control that reacts to a tap: pressed while a pointer that went down on it is held, and
// clicked when that pointer is released over it again (a finger slid off cancels).
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  static void Register(Registry& registry);
  bool interactable = true;

  // Held down right now (the renderer shows the pressed look).
  bool IsPressed() const { return pressed_; }

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnDisable() override;

 protected:
  virtual void OnClick() = 0;

 private:
  bool pressed_ = false;
  int pressedPointer_ = -1;
};

}  // namespace engine
