/*
 * Draws an integer but returns it as a float; the ends are compared as floats too, where ints
 * beyond 2^24 may round.
 */
#include "util/random_range_int.h"

#include "util/helpers.h"
#include "util/min_max.h"

namespace Mirthwell {

float RandomRangeInt::GetRandom() const {
  return static_cast<float>(Helpers::RandomIntInclusive(min, max));
}

bool RandomRangeInt::Equals(const MinMax& other) const {
  return Helpers::Approximately(static_cast<float>(min), other.min) &&
         Helpers::Approximately(static_cast<float>(max), other.max);
}

}  // namespace Mirthwell
