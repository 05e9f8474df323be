#pragma once

#include "engine/platform/input.h"

namespace engine {

// Implemented by a UI component that takes presses. The press goes to the topmost raycast target
// under the pointer, then up its parents to the first enabled component with this interface.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEvent& event) = 0;
};

}  // namespace engine
