#pragma once

#include <functional>

#include "input/pointer_state.h"

namespace Mirthwell::Input {

// What a touch control reports to: its value and the pointer state it was invoked with.
template <class T>
using TouchControlCallback = std::function<void(T value, PointerState pointerState)>;

}  // namespace Mirthwell::Input
