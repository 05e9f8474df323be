#pragma once

namespace Mirthwell::Input {

// Whether a drag-axis control reports its value or the change since its last report.
enum class ControlValueType : int { Absolute = 0, Delta = 1 };

}  // namespace Mirthwell::Input
