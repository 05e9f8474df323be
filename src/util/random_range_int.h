#pragma once

#include <glm/glm.hpp>

namespace Mirthwell {

struct MinMax;

// An integer range meant for random draws; both ends can come up.
struct RandomRangeInt {
  int min = 0;
  int max = 0;

  RandomRangeInt() = default;
  RandomRangeInt(int min, int max) : min(min), max(max) {}
  RandomRangeInt(const glm::ivec2& v) : min(v.x), max(v.y) {}  // NOLINT: converts like a pair
  operator glm::ivec2() const { return {min, max}; }           // NOLINT

  // An integer from min to max, both included, returned as a float.
  float GetRandom() const;
  // The ends, as floats, approximately equal to the MinMax's.
  bool Equals(const MinMax& other) const;
};

}  // namespace Mirthwell
