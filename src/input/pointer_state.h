#pragma once

namespace Mirthwell::Input {

// The tracked pointer's state as the touch surface reports it to its controls.
enum class PointerState : int { None = 0, Down = 1, Hold = 2, Drag = 3, Up = 4 };

// "None", "Down", ... for logs and test messages.
const char* ToString(PointerState state);

}  // namespace Mirthwell::Input
