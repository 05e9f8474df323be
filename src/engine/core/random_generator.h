#pragma once

#include <cstdint>

namespace engine {

// PCG32 (O'Neill): small, fast, and the same sequence on every platform, unlike std::
// distributions whose output the standard leaves to the library. One per run, so runs side by
// side draw apart.
class RandomGenerator {
 public:
  uint32_t Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
  }

  void Seed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    Next();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    Next();
  }

  // Unbiased draw in [0, bound) by rejection.
  uint32_t Bounded(uint32_t bound) {
    uint32_t threshold = (-bound) % bound;
    for (;;) {
      uint32_t r = Next();
      if (r >= threshold)
        return r % bound;
    }
  }

 private:
  uint64_t state_ = 0x853c49e6748fea9bULL;
  uint64_t inc_ = 0xda3e39cb94b95bdbULL;
};

}  // namespace engine
