#pragma once

#include "engine/platform/input.h"

namespace engine {

// Moves of a pointer, sent to the component that took its press, wherever the pointer is now.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEvent& event) = 0;
};

}  // namespace engine
