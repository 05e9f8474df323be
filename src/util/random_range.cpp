/*
 * Draws a float between the two ends from the shared global generator, and compares the ends with
 * those of a MinMax.
 */
#include "util/random_range.h"

#include "engine/core/random.h"
#include "util/helpers.h"
#include "util/min_max.h"

namespace Mirthwell {

float RandomRange::GetRandom() const {
  return engine::Random::Range(min, max);
}

bool RandomRange::Equals(const MinMax& other) const {
  return Helpers::Approximately(min, other.min) && Helpers::Approximately(max, other.max);
}

}  // namespace Mirthwell
