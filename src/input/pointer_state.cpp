/*
 * Names pointer states for logs; the returned strings are literals, so callers need not copy or
 * free them.
 */
#include "input/pointer_state.h"

namespace Mirthwell::Input {

const char* ToString(PointerState state) {
  switch (state) {
    case PointerState::None:
      return "None";
    case PointerState::Down:
      return "Down";
    case PointerState::Hold:
      return "Hold";
    case PointerState::Drag:
      return "Drag";
    case PointerState::Up:
      return "Up";
  }
  // Reached by a value outside the enumerators, such as one cast from 7.
  return "?";
}

}  // namespace Mirthwell::Input
