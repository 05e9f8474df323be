#include "support/message_check_support.h"

#include <cstdio>

namespace test_support {

testing::AssertionResult IsOnePrintableLine(std::string_view message) {
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto c = static_cast<unsigned char>(message[i]);
    if (c < 0x20 || c >= 0x7F) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02x", c);
      return testing::AssertionFailure()
             << "raw byte " << byte << " at " << i << " in: " << message;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace test_support
