/*
 * Checks the free-standing maths, list, random-pick, layer and vector helpers against small tables
 * of inputs and hand-worked results. The tests that involve chance share one global generator, so
 * each seeds it before drawing. Exact draw sequences are checked by seeding, recording what the
 * generator yields, then seeding again with the same number and running the helper. Where only
 * fairness matters, outcomes are counted over many draws and compared with a tolerance. The
 * remaining tests build their own values and depend on no earlier test.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "util/axes_mapping.h"
#include "util/extensions.h"
#include "util/extents.h"
#include "util/helpers.h"
#include "util/random_range.h"
#include "util/random_range_int.h"

using Mirthwell::RandomRange;
using Mirthwell::RandomRangeInt;

namespace {

TEST(Approximately, RelativeToTheLargerMagnitudeWithADenormalFloor) {
  // The smallest positive float. Near zero a relative tolerance shrinks to nothing, so the fixed
  // floor decides: 7 of these units count as equal to zero and 9 do not.
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    float a, b;
    bool equal;
  };
  // The tolerance is about a millionth of the larger magnitude. For 1 and 1.00001 the gap of
  // 0.00001 is ten times too wide, while at 1e6 a gap of 0.5 is still inside.
  const Case cases[] = {
      {1.0f, 1.0000001f, true},   {1.0f, 1.00001f, false},
      {1e6f, 1e6f + 0.5f, true},  // a millionth of a million is 1
      {1e6f, 1e6f + 2.0f, false}, {0.0f, 0.001f, false},
      {0.0f, 0.0f, true},         {0.0f, -0.0f, true},
      {0.0f, 7 * tiny, true},     {0.0f, 9 * tiny, false},
      {-2.0f, 2.0f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Helpers::Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    // Swapping the arguments must not change the answer, because the scale comes from the larger
    // magnitude and not from the first argument.
    EXPECT_EQ(Helpers::Approximately(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
  // NaN equals nothing here, not even itself. IndexOf treats it differently.
  EXPECT_FALSE(Helpers::Approximately(NAN, NAN));
}

TEST(VectorEquals, ComparesEachComponentApproximately) {
  EXPECT_TRUE(Helpers::VectorEquals(glm::vec2(1, 2), glm::vec2(1.0000001f, 2)));
  EXPECT_FALSE(Helpers::VectorEquals(glm::vec2(0, 0), glm::vec2(0.001f, 0)));
  // One differing component is enough to fail, so each is varied on its own while the other stays
  // equal.
  EXPECT_FALSE(Helpers::VectorEquals(glm::vec2(0, 0), glm::vec2(0, 0.001f)));
  EXPECT_TRUE(Helpers::VectorEquals(glm::vec3(1, 2, 3), glm::vec3(1, 2.0000001f, 3)));
  EXPECT_FALSE(Helpers::VectorEquals(glm::vec3(1, 2, 3), glm::vec3(1, 2, 3.001f)));
}

TEST(RoundToInt, HalvesGoToTheEvenNeighbourAndEndsSaturate) {
  // Ties go to the even side: 1.5 and 2.5 both give 2. Values beyond the int range stop at its
  // nearest end and NaN gives 0, since a plain cast of either would be undefined.
  const std::pair<float, int> cases[] = {
      {0.5f, 0},  {1.5f, 2},  {2.5f, 2},          {-0.5f, 0},          {-1.5f, -2},
      {0.75f, 1}, {2.49f, 2}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}, {NAN, 0}};
  for (auto [in, out] : cases)
    EXPECT_EQ(Helpers::RoundToInt(in), out) << in;
  // Truncation drops the fraction toward zero, so -1.9 becomes -1 and not -2.
  EXPECT_EQ(Helpers::TruncToInt(-1.9f), -1);
  EXPECT_EQ(Helpers::TruncToInt(2.9f), 2);
}

TEST(Shuffle, DrawsOncePerPositionFromTheRemainingRange) {
  engine::Random::Seed(42);
  // Position 0 may swap with 0, 1 or 2, and position 1 with 1 or 2, as the upper bound is
  // excluded. The last position has nothing left to choose from, so a list of three takes two
  // draws.
  int first = engine::Random::Range(0, 3);
  int second = engine::Random::Range(1, 3);
  uint32_t after = engine::Random::Next();

  std::vector<std::string> expected = {"a", "b", "c"};
  // The swaps must run in the same order as the draws, because the second one works on the list
  // the first one left.
  std::swap(expected[0], expected[static_cast<std::size_t>(first)]);
  std::swap(expected[1], expected[static_cast<std::size_t>(second)]);

  engine::Random::Seed(42);
  std::vector<std::string> list = {"a", "b", "c"};
  Helpers::Shuffle(list);
  EXPECT_EQ(list, expected);
  // The generator's next value shows how many draws were used: one draw more or fewer would leave
  // it at another point of the sequence.
  EXPECT_EQ(engine::Random::Next(), after) << "shuffle of 3 must draw exactly twice";
}

TEST(Shuffle, ShortListsDrawNothing) {
  engine::Random::Seed(8);
  uint32_t first = engine::Random::Next();
  // With no element or one there is nothing to exchange, so the generator must still yield its
  // first value after the seed.
  for (std::size_t n : {0u, 1u}) {
    engine::Random::Seed(8);
    std::vector<int> list(n, 5);
    Helpers::Shuffle(list);
    EXPECT_EQ(list, std::vector<int>(n, 5));
    EXPECT_EQ(engine::Random::Next(), first) << n << " elements";
  }
}

TEST(Shuffle, EveryOrderEquallyLikely) {
  engine::Random::Seed(2024);
  std::map<std::vector<int>, int> counts;
  constexpr int kRuns = 60000;
  for (int i = 0; i < kRuns; ++i) {
    std::array<int, 3> a = {0, 1, 2};
    // Shuffling through a span reorders the array itself, which is why the result is read back
    // from it afterwards.
    Helpers::Shuffle(std::span<int>(a));
    ++counts[std::vector<int>(a.begin(), a.end())];
  }
  // Three distinct elements have 3! = 6 orders, and each must turn up. With 10000 expected per
  // order the standard deviation is about 91, so a margin of 500 is more than five of them.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, n] : counts)
    EXPECT_NEAR(n, kRuns / 6, 500);
}

TEST(GetRandom, DefaultWhenEmptyElseAnElement) {
  engine::Random::Seed(1);
  uint32_t first = engine::Random::Next();
  engine::Random::Seed(1);
  // An empty list yields the value-initialised element: 0 for int, an empty string for
  // std::string.
  EXPECT_EQ(Helpers::GetRandom(std::vector<int>{}), 0);
  EXPECT_EQ(Helpers::GetRandom(std::vector<std::string>{}), "");
  EXPECT_EQ(engine::Random::Next(), first) << "an empty list must not draw";

  std::map<int, int> counts;
  for (int i = 0; i < 10000; ++i)
    ++counts[Helpers::GetRandom(std::vector<int>{-1, 1})];
  // The size is checked before the lookups below, because operator[] on a map would insert a
  // missing key with a count of 0.
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_NEAR(counts[-1], 5000, 300);
  EXPECT_NEAR(counts[1], 5000, 300);
}

TEST(IndexOf, ByValueAndByPredicate) {
  std::vector<int> v = {4, 7, 7, 9};
  // With duplicates the first position wins: 7 stands at 1 and 2, and 1 is returned.
  EXPECT_EQ(Helpers::IndexOf(v, 7), 1);
  EXPECT_EQ(Helpers::IndexOf(v, 5), -1);
  std::array<float, 3> f = {1.0f, NAN, 2.0f};
  // A search for NaN finds it, so the match here is not the plain == operator, under which NaN
  // differs from itself.
  EXPECT_EQ(Helpers::IndexOf(std::span<const float>(f), NAN), 1);
  // The element type is spelled out because empty braces give the compiler nothing to deduce it
  // from.
  EXPECT_EQ(Helpers::IndexOf<int>({}, 3), -1);

  EXPECT_EQ(Helpers::IndexOf(v, [](const int& x) { return x > 5; }), 1);
  EXPECT_EQ(Helpers::IndexOf(v, [](const int& x) { return x > 100; }), -1);
  EXPECT_EQ(Helpers::IndexOf(std::vector<int>{}, [](const int&) { return true; }), -1);
  // An empty std::function throws when called, so it has to be noticed first; the result is then
  // the same as for no match.
  EXPECT_EQ(Helpers::IndexOf(v, std::function<bool(const int&)>()), -1);

  // The length is read at every step: a predicate that shrinks the list stops in bounds.
  std::vector<int> shrinking = {1, 2, 3, 4};
  // The first call leaves 3 elements and the second leaves 2, so index 2 is already out of range
  // and the search ends after two calls.
  EXPECT_EQ(Helpers::IndexOf(shrinking,
                             [&](const int&) {
                               shrinking.pop_back();
                               return false;
                             }),
            -1);
}

TEST(ForEach, VisitsByIndexUpToTheCurrentLength) {
  std::vector<int> v = {10, 20};
  std::vector<std::pair<int, int>> seen;
  Helpers::ForEach(v, [&](int& x, int i) {
    // The element is copied out before the push_back below, which may reallocate the vector and
    // leave x dangling.
    seen.push_back({x, i});
    if (v.size() < 3)
      v.push_back(30);
  });
  // The 30 added during the first visit is itself visited, since the length is read again at each
  // step. The size test in the action stops the list from growing further.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{10, 0}, {20, 1}, {30, 2}}));
  Helpers::ForEach(v, std::function<void(int&, int)>());  // empty action: nothing happens
}

TEST(SwapAt, ExchangesTwoElements) {
  std::vector<std::string> v = {"a", "b", "c"};
  Helpers::SwapAt(v, 0, 2);
  EXPECT_EQ(v, (std::vector<std::string>{"c", "b", "a"}));
  // Swapping a position with itself must leave the element intact.
  Helpers::SwapAt(v, 1, 1);
  EXPECT_EQ(v[1], "b");
}

TEST(RangeLerp, FloatEndsInterpolateWithAClampedFraction) {
  // Each end is interpolated separately: min goes from 0 to 10 and max from 10 to 20, so a quarter
  // of the way gives 2.5 and 12.5.
  RandomRange r = Helpers::Lerp(RandomRange(0, 10), RandomRange(10, 20), 0.25f);
  EXPECT_FLOAT_EQ(r.min, 2.5f);
  EXPECT_FLOAT_EQ(r.max, 12.5f);
  RandomRange over = Helpers::Lerp(RandomRange(0, 10), RandomRange(10, 20), 2);
  EXPECT_EQ(over.min, 10.0f);
  EXPECT_EQ(over.max, 20.0f);
}

TEST(RangeLerp, IntegerEndsRoundHalvesToEven) {
  struct Case {
    RandomRangeInt from, to;
    float t;
    int expected;
  };
  const Case cases[] = {
      {{0, 0}, {3, 3}, 0.5f, 2},     // 1.5 -> 2
      {{0, 0}, {3, 3}, 0.25f, 1},    // 0.75 -> 1
      {{0, 0}, {3, 3}, 1.5f, 3},     // clamped
      {{0, 0}, {3, 3}, -1.0f, 0},    // clamped
      {{0, 0}, {1, 1}, 0.5f, 0},     // 0.5 -> even 0
      {{0, 0}, {5, 5}, 0.5f, 2},     // 2.5 -> even 2
      {{0, 0}, {-3, -3}, 0.5f, -2},  // -1.5 -> even -2
  };
  for (const Case& c : cases) {
    RandomRangeInt r = Helpers::Lerp(c.from, c.to, c.t);
    EXPECT_EQ(r.min, c.expected) << "t " << c.t << " to " << c.to.min;
    EXPECT_EQ(r.max, c.expected) << "t " << c.t << " to " << c.to.max;
  }
  // The two ends round independently: min is 0.5, which goes to the even 0, and max is exactly 15.
  RandomRangeInt mixed = Helpers::Lerp(RandomRangeInt(0, 10), RandomRangeInt(1, 20), 0.5f);
  EXPECT_EQ(mixed.min, 0);
  EXPECT_EQ(mixed.max, 15);
}

TEST(AngleApproxEquals, SignedRemainderWithoutWrapping) {
  struct Case {
    float a, b, error;
    bool expected;
  };
  // The remainder by 360 is taken before subtracting and keeps its sign. So 370 becomes 10 and
  // matches 10, but -10 stays -10 and lies 360 away from 350. Likewise 359 and 1 differ by 358,
  // not 2. The comparison is strict: a difference of 5 fails with an error of 5, and an error of 0
  // matches nothing.
  const Case cases[] = {
      {370, 10, 5, true}, {10, 10, 5, true},  {14.9f, 10, 5, true}, {15, 10, 5, false},
      {5, 10, 5, false},  {359, 1, 5, false}, {-10, 350, 5, false}, {-10, -10, 5, true},
      {10, 10, 0, false}, {0, 0, 0, false},   {720, 0, 1, true},    {-370, -10, 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Helpers::AngleApproxEquals(c.a, c.b, c.error), c.expected)
        << c.a << " ~ " << c.b << " within " << c.error;
  }
}

TEST(SetAlpha, ReturnsTheColourWithItsAlphaReplaced) {
  EXPECT_EQ(Helpers::SetAlpha({0.1f, 0.2f, 0.3f, 1.0f}, 0.5f), glm::vec4(0.1f, 0.2f, 0.3f, 0.5f));
}

TEST(SetLayerRecursively, SkipsInactiveObjectsAndTheirChildren) {
  engine::Scene scene;
  engine::SceneObject& root = scene.CreateObject("root");
  engine::SceneObject& a = scene.CreateObject("a", &root.transform());
  engine::SceneObject& off = scene.CreateObject("off", &root.transform());
  engine::SceneObject& below = scene.CreateObject("below", &off.transform());
  engine::SceneObject& deep = scene.CreateObject("deep", &a.transform());
  off.SetActive(false);
  // This object is active itself but sits under an inactive parent. Its own layer 3 differs from
  // both the default and the requested 5, so any write to it would show.
  below.SetLayer(3);

  Helpers::SetLayerRecursively(root.transform(), 5);
  EXPECT_EQ(root.layer(), 5);
  EXPECT_EQ(a.layer(), 5);
  EXPECT_EQ(deep.layer(), 5);
  EXPECT_EQ(off.layer(), 0);
  EXPECT_EQ(below.layer(), 3);

  // An inactive starting object keeps its layer too.
  Helpers::SetLayerRecursively(off.transform(), 9);
  EXPECT_EQ(off.layer(), 0);
  EXPECT_EQ(below.layer(), 3);
}

TEST(AxesMapping, RearrangesComponents) {
  // Each argument names the source component for that output slot: Y, X, Z turns (1, 2, 3) into
  // (2, 1, 3). An axis may be used twice, as the next case does.
  EXPECT_EQ(AxesMapping(Axis::Y, Axis::X, Axis::Z).Map({1, 2, 3}), glm::vec3(2, 1, 3));
  EXPECT_EQ(AxesMapping(Axis::Z, Axis::Z, Axis::X).Map({1, 2, 3}), glm::vec3(3, 3, 1));
  EXPECT_EQ(AxesMapping::Default.Map({-1, 5, 7}), glm::vec3(-1, 5, 7));
  EXPECT_EQ(AxesMapping().Map({-1, 5, 7}), glm::vec3(-1, 5, 7));
  // The numeric value of the enumerator is part of the contract, so reordering the axes breaks
  // this check.
  EXPECT_EQ(static_cast<int>(Axis::Z), 2);
}

TEST(Extensions, GetModifiedReplacesOnlyAbsoluteComponents) {
  const glm::vec3 v(1, 2, 3);
  // A Dimension that names an axis carries the source component over, while Value supplies a
  // literal number. The result is a new vector and v stays as it was.
  EXPECT_EQ(Extensions::GetModified(v, Dimension::X(), Dimension::Value(5), Dimension::Z()),
            glm::vec3(1, 5, 3));
  EXPECT_EQ(Extensions::GetModified(v, Dimension::Value(0), Dimension::Y(), Dimension::Value(-1)),
            glm::vec3(0, 2, -1));
  EXPECT_EQ(v, glm::vec3(1, 2, 3));
  EXPECT_EQ(Extensions::SetY(v, 9), glm::vec3(1, 9, 3));
}

TEST(Extents, ReadsAsAVector) {
  Extents e{1, 2, 3};
  EXPECT_EQ(e.X(), 1.0f);
  EXPECT_EQ(e.Z(), 3.0f);
  EXPECT_EQ(glm::vec3(e), glm::vec3(1, 2, 3));
}

}  // namespace
