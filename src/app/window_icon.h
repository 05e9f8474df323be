#pragma once

#include <cstddef>

// The window's icon as PNG bytes, made by the build from packaging/spinduel.svg at 128 x 128.
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;
