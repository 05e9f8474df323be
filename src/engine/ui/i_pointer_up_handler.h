#pragma once

#include "engine/platform/input.h"

namespace engine {

// The release of a pointer, sent to the component that took its press, wherever it is released.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEvent& event) = 0;
};

}  // namespace engine
