#pragma once

// Field marker: the scene editor edits this enumeration as a set of flags. No effect at run time.
struct EnumMaskAttribute {
  EnumMaskAttribute() = default;
};
