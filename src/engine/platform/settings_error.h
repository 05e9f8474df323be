#pragma once

#include <stdexcept>

namespace engine {

// The settings path names something that is not a settings file (a directory, a device, a FIFO,
// a socket): the store refuses it rather than move or replace what is not ours.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
