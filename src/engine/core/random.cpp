#include "engine/core/random.h"

namespace engine {
namespace {

// PCG32 (O'Neill): small, fast, and the same sequence on every platform, unlike std::
// distributions whose output the standard leaves to the library.
struct Pcg32 {
  uint64_t state = 0x853c49e6748fea9bULL;
  uint64_t inc = 0xda3e39cb94b95bdbULL;

  uint32_t Next() {
    uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
  }

  void Seed(uint64_t seed) {
    state = 0;
    inc = (seed << 1u) | 1u;
    Next();
    state += seed ^ 0x853c49e6748fea9bULL;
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
};

Pcg32& Generator() {
  static Pcg32 generator;
  return generator;
}

}  // namespace

void Random::Seed(uint64_t seed) {
  Generator().Seed(seed);
}

uint32_t Random::Next() {
  return Generator().Next();
}

int Random::Range(int lo, int hi) {
  if (hi <= lo)
    return lo;
  auto span = static_cast<uint32_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo));
  return static_cast<int>(static_cast<int64_t>(lo) + Generator().Bounded(span));
}

float Random::Value() {
  // 24 bits over [0, 2^24] inclusive, so both 0 and 1 can come up.
  uint32_t r = Generator().Bounded((1u << 24) + 1u);
  return static_cast<float>(r) / static_cast<float>(1u << 24);
}

float Random::Range(float lo, float hi) {
  float r = lo + (hi - lo) * Value();
  // Rounding must never carry a draw past either end.
  float a = lo < hi ? lo : hi;
  float b = lo < hi ? hi : lo;
  return r < a ? a : (r > b ? b : r);
}

}  // namespace engine
