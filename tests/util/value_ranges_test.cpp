/*
 * Checks the range types: interpolation, its inverse, conversions, approximate comparison and
 * random draws. Draws come from the shared generator, so tests seed it first to stay repeatable.
 * Integer draws are collected in a histogram and compared with an even share per outcome, which
 * checks in one go that both ends occur, that nothing outside them does and that no value is
 * favoured. The final test covers the defaults of the attribute types.
 */
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "util/curve_editor_attribute.h"
#include "util/enum_mask_attribute.h"
#include "util/helpers.h"
#include "util/min_max.h"
#include "util/min_max_vector3.h"
#include "util/random_range.h"
#include "util/random_range_int.h"

using Mirthwell::MinMax;
using Mirthwell::MinMaxVector3;
using Mirthwell::RandomRange;
using Mirthwell::RandomRangeInt;

namespace {

constexpr int kDraws = 30000;

// Counts of each outcome over many draws, after a fixed seed.
template <class Draw>
std::map<int, int> Histogram(Draw draw) {
  // Seeding here makes each histogram independent of the tests and histograms that ran before it.
  engine::Random::Seed(1234);
  std::map<int, int> counts;
  for (int i = 0; i < kDraws; ++i)
    ++counts[draw()];
  return counts;
}

// Requires exactly the listed outcomes, each about equally often. A failed ASSERT leaves only this
// function, so the calling test goes on to its next check.
void ExpectUniform(const std::map<int, int>& counts, std::initializer_list<int> expected) {
  // Equal sizes, together with each listed value being present, rule out any unlisted outcome.
  ASSERT_EQ(counts.size(), expected.size());
  const double share = static_cast<double>(kDraws) / static_cast<double>(expected.size());
  for (int v : expected) {
    ASSERT_TRUE(counts.count(v)) << "never drew " << v;
    // Five standard deviations of a binomial count, so a fair generator never trips it.
    const double p = 1.0 / static_cast<double>(expected.size());
    // For three outcomes the share is 10000 and the margin about 408; for two it is 15000 and
    // about 433.
    EXPECT_NEAR(counts.at(v), share, 5 * std::sqrt(kDraws * p * (1 - p))) << "value " << v;
  }
}

TEST(MinMax, LerpClampsItsFraction) {
  MinMax r(2, 4);
  EXPECT_FLOAT_EQ(r.Lerp(0.5f), 3.0f);
  EXPECT_FLOAT_EQ(r.Lerp(-1.0f), 2.0f);
  EXPECT_FLOAT_EQ(r.Lerp(7.0f), 4.0f);
  // A reversed range is allowed and runs downward: 4 - 0.25 * 2 = 3.5.
  EXPECT_FLOAT_EQ(MinMax(4, 2).Lerp(0.25f), 3.5f);
}

TEST(MinMax, EvaluateTimeClampsOnlyInTheClampedForm) {
  MinMax r(2, 4);
  // The time is (value - min) / (max - min), so 5 gives 3 / 2 = 1.5, which only the clamped form
  // cuts to 1.
  EXPECT_FLOAT_EQ(r.EvaluateTime(5), 1.0f);
  EXPECT_FLOAT_EQ(r.EvaluateTimeUnclamped(5), 1.5f);
  EXPECT_FLOAT_EQ(r.EvaluateTime(1), 0.0f);
  EXPECT_FLOAT_EQ(r.EvaluateTimeUnclamped(1), -0.5f);
  // In a reversed range both differences are negative, and -0.5 / -2 gives 0.25.
  EXPECT_FLOAT_EQ(MinMax(4, 2).EvaluateTime(3.5f), 0.25f);
}

TEST(MinMax, EvaluateTimeOfAnEmptyRange) {
  MinMax r(3, 3);
  // The width is zero, so the division gives plus or minus infinity, which clamps to 1 or 0. At
  // the value itself it is 0 / 0, and the NaN passes through the clamp.
  EXPECT_FLOAT_EQ(r.EvaluateTime(4), 1.0f);
  EXPECT_FLOAT_EQ(r.EvaluateTime(2), 0.0f);
  EXPECT_TRUE(std::isnan(r.EvaluateTime(3)));
}

TEST(MinMax, ConvertsFromAVector) {
  MinMax r = glm::vec2(1.5f, -2.0f);
  EXPECT_EQ(r.min, 1.5f);
  EXPECT_EQ(r.max, -2.0f);
}

TEST(MinMax, RandomIntIncludesBothTruncatedEnds) {
  ExpectUniform(Histogram([] { return MinMax(2, 4).RandomInt(); }), {2, 3, 4});
  // The ends are truncated before the draw, so 2.7 to 4.9 covers 2, 3 and 4 evenly.
  ExpectUniform(Histogram([] { return MinMax(2.7f, 4.9f).RandomInt(); }), {2, 3, 4});
  // Truncation goes toward zero, not down.
  ExpectUniform(Histogram([] { return MinMax(-1.5f, 1.5f).RandomInt(); }), {-1, 0, 1});
}

TEST(MinMax, RandomIntDrawsFromTheSharedGeneratorWithAnExcludedUpperBound) {
  engine::Random::Seed(99);
  std::vector<int> expected;
  for (int i = 0; i < 50; ++i)
    expected.push_back(engine::Random::Range(2, 5));
  engine::Random::Seed(99);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(MinMax(2.7f, 4.9f).RandomInt(), expected[i]);
}

TEST(MinMax, RandomIntSurvivesEndsBeyondTheIntRange) {
  engine::Random::Seed(5);
  for (int i = 0; i < 100; ++i) {
    int v = MinMax(-1e20f, 1e20f).RandomInt();
    (void)v;  // any int is fine; the point is no undefined conversion (sanitizer build)
    // Both ends convert to 0, which leaves 0 as the only outcome. In the next check both ends
    // saturate to the int maximum, where adding one for an excluded bound would overflow.
    EXPECT_EQ(MinMax(NAN, NAN).RandomInt(), 0);
    EXPECT_EQ(MinMax(3e9f, 4e9f).RandomInt(), std::numeric_limits<int>::max());
  }
}

TEST(MinMax, RandomFloatReachesOnlyTheClosedRange) {
  engine::Random::Seed(7);
  // Both start outside the range on the wrong side, so the first draw replaces them.
  float lo = 10, hi = -10;
  for (int i = 0; i < kDraws; ++i) {
    float v = MinMax(-1, 1).Random();
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // The lowest hundredth is 0.5% of the range, about 150 of the 30000 draws, so missing it would
  // mean the draws do not spread to the ends.
  EXPECT_LT(lo, -0.99f);
  EXPECT_GT(hi, 0.99f);
  EXPECT_EQ(MinMax(2, 2).Random(), 2.0f);
}

TEST(MinMax, EqualsIsApproximate) {
  EXPECT_TRUE(MinMax(1, 2).Equals(MinMax(1.0000001f, 2)));
  EXPECT_FALSE(MinMax(1, 2).Equals(MinMax(1.001f, 2)));
  EXPECT_FALSE(MinMax(1, 2).Equals(MinMax(1, 2.001f)));
}

TEST(MinMaxVector3, LerpAndEquals) {
  MinMaxVector3 r({0, 2, -4}, {2, 2, 4});
  EXPECT_EQ(r.Lerp(0.5f), glm::vec3(1, 2, 0));
  // Compared exactly, without a tolerance: a clamped fraction must give back the end itself.
  EXPECT_EQ(r.Lerp(-3), r.min);
  EXPECT_EQ(r.Lerp(3), r.max);
  EXPECT_TRUE(r.Equals(MinMaxVector3({0, 2.0000001f, -4}, {2, 2, 4})));
  EXPECT_FALSE(r.Equals(MinMaxVector3({0, 2, -4}, {2, 2, 4.01f})));
}

TEST(RandomRange, DrawsConvertsAndComparesWithMinMax) {
  engine::Random::Seed(3);
  for (int i = 0; i < 1000; ++i) {
    float v = RandomRange(1, 2).GetRandom();
    ASSERT_GE(v, 1.0f);
    ASSERT_LE(v, 2.0f);
  }
  EXPECT_TRUE(RandomRange(1, 2).Equals(MinMax(1, 2)));
  EXPECT_TRUE(RandomRange(1, 2).Equals(MinMax(1.0000001f, 2)));
  // The ends are compared in order, so a reversed range with the same numbers is not equal.
  EXPECT_FALSE(RandomRange(1, 2).Equals(MinMax(2, 1)));
  RandomRange r = glm::vec2(3, 4);
  EXPECT_EQ(glm::vec2(r), glm::vec2(3, 4));
}

TEST(RandomRangeInt, GetRandomIncludesBothEnds) {
  engine::Random::Seed(11);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(RandomRangeInt(0, 0).GetRandom(), 0.0f);
  // The cast gives the int key that the histogram counts by.
  ExpectUniform(Histogram([] { return static_cast<int>(RandomRangeInt(1, 3).GetRandom()); }),
                {1, 2, 3});
}

TEST(RandomRangeInt, InclusiveDrawAtTheEndsOfTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // max + 1 would overflow; both ends must still come up (the sanitizer build checks the rest).
  ExpectUniform(Histogram([] { return Helpers::RandomIntInclusive(kMax - 1, kMax) - (kMax - 1); }),
                {0, 1});
  // Subtracting the lower bound maps the outcomes to 0 and 1, and the difference stays within int.
  ExpectUniform(Histogram([] { return Helpers::RandomIntInclusive(kMin, kMin + 1) - kMin; }),
                {0, 1});
  // The full range holds 2^32 values, one more than the largest 32-bit unsigned number. Any int is
  // a valid result, so the draws are discarded.
  engine::Random::Seed(2);
  for (int i = 0; i < 100; ++i)
    (void)Helpers::RandomIntInclusive(kMin, kMax);
  // A reversed range gives its lower bound, as the generator's own range does.
  EXPECT_EQ(Helpers::RandomIntInclusive(5, 3), 5);
}

TEST(RandomRangeInt, ConvertsAndComparesWithMinMax) {
  RandomRangeInt r = glm::ivec2(-2, 5);
  EXPECT_EQ(r.min, -2);
  EXPECT_EQ(r.max, 5);
  EXPECT_EQ(glm::ivec2(r), glm::ivec2(-2, 5));
  EXPECT_TRUE(r.Equals(MinMax(-2, 5)));
  // The integer ends are compared approximately with the float ones, without rounding those first:
  // -2.000001 matches -2, but 5.5 does not match 5.
  EXPECT_TRUE(r.Equals(MinMax(-2.000001f, 5)));
  EXPECT_FALSE(r.Equals(MinMax(-2, 5.5f)));
}

TEST(Markers, CurveEditorAttributeDefaults) {
  Mirthwell::CurveEditorAttribute plain(0, 0, 1, 2);
  EXPECT_EQ(plain.range.width, 1.0f);
  EXPECT_EQ(plain.range.height, 2.0f);
  // The default colour is opaque green when none is passed.
  EXPECT_EQ(plain.color, glm::vec4(0, 1, 0, 1));
  EXPECT_FALSE(plain.overrideName);
  EXPECT_TRUE(plain.name.empty());

  Mirthwell::CurveEditorAttribute coloured(0, 0, 1, 1, {1, 0, 0, 1});
  EXPECT_EQ(coloured.color, glm::vec4(1, 0, 0, 1));
  EXPECT_FALSE(coloured.overrideName);

  Mirthwell::CurveEditorAttribute named(0, 0, 1, 1, {1, 0, 0, 1}, "Scale");
  // The flag is set by passing a name, so giving only a colour leaves it false.
  EXPECT_TRUE(named.overrideName);
  EXPECT_EQ(named.name, "Scale");
  // It is enough that the marker can be default-constructed; the attribute silences the
  // unused-variable warning.
  [[maybe_unused]] EnumMaskAttribute mask;
}

}  // namespace
