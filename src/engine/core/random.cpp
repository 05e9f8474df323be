#include "engine/core/random.h"

#include "engine/core/context.h"

namespace engine {
namespace {

RandomGenerator& Generator() {
  return Context::Current().random;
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
