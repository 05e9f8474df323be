#pragma once

#include <cstddef>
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

// The game's effects are a few hundred KiB at most; a bigger file is not one of them.
inline constexpr std::size_t kMaxWavBytes = std::size_t{16} << 20;

// Reads a WAV file of any format SDL decodes, converted to 16-bit samples at its own rate and
// channel count (one or two). Throws WavError naming the file and what is wrong with it (also
// when it is not a regular file or larger than kMaxWavBytes).
PcmSound LoadWav(const std::string& path);

}  // namespace engine
