#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// None of the wanted font families is installed; the message names them.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file of the regular face of the first of `families` that fontconfig knows, by family name
// (fontconfig's nearest match of another family does not count). Throws FontError.
std::string FindFontFile(const std::vector<std::string>& families);

}  // namespace engine
