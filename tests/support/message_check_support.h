#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace test_support {

// Passes when a message made from hostile ASCII-only test text came out as one line of
// printable ASCII: every newline, ESC, C1 control and stray byte written as an escape.
testing::AssertionResult IsOnePrintableLine(std::string_view message);

}  // namespace test_support
