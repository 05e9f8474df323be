#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA rows (top row first) as a PNG; 0, or the errno value of what failed.
int WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// A PNG held in memory as RGBA rows (top row first); empty (width 0) when it cannot be decoded.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};
RgbaImage DecodePng(const unsigned char* data, std::size_t size);

}  // namespace engine
