#pragma once

namespace Mirthwell::Input {

// When the touch surface polls its controls while a pointer is held.
enum class UpdateMode : int { PhysicsStep = 0, Frame = 1 };

}  // namespace Mirthwell::Input
