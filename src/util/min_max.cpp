/*
 * Maps values to positions in a float range and back, compares ranges and draws from them;
 * dividing and scaling by the signed max - min lets the mapping work on a reversed range too.
 */
#include "util/min_max.h"

#include "engine/core/random.h"
#include "util/helpers.h"

namespace Mirthwell {

float MinMax::EvaluateTime(float value) const {
  float t = EvaluateTimeUnclamped(value);
  // Written out so that not-a-number passes through rather than becoming a bound.
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

float MinMax::EvaluateTimeUnclamped(float value) const {
  return (value - min) / (max - min);
}

float MinMax::Lerp(float t) const {
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return min + (max - min) * t;
}

bool MinMax::Equals(const MinMax& other) const {
  return Helpers::Approximately(min, other.min) && Helpers::Approximately(max, other.max);
}

int MinMax::RandomInt() const {
  // Ends of -1.5 and 2.9 truncate to -1 and 2, so four integers can come up.
  return Helpers::RandomIntInclusive(Helpers::TruncToInt(min), Helpers::TruncToInt(max));
}

float MinMax::Random() const {
  return engine::Random::Range(min, max);
}

}  // namespace Mirthwell
