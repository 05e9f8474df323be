#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A sound as 16-bit samples, interleaved when it has two channels.
struct PcmSound {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
};

class WavError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a WAV file of any format SDL decodes, converted to 16-bit samples at its own rate and
// channel count (one or two). Throws WavError naming the file and what is wrong with it.
PcmSound LoadWav(const std::string& path);

}  // namespace engine
