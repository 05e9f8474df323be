#pragma once

#include <cassert>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/random.h"

namespace engine {
class Transform;
}

namespace Mirthwell {
struct RandomRange;
struct RandomRangeInt;
}  // namespace Mirthwell

// Small stateless helpers shared across the game: lists, angles, vectors, hierarchies.
class Helpers {
 public:
  Helpers() = delete;

  // |b - a| below a millionth of the larger magnitude, with a floor of a few denormals so that
  // values next to zero still compare equal. The one comparison the ranges and vectors use.
  static bool Approximately(float a, float b) {
    float scale = std::fmax(std::fabs(a), std::fabs(b));
    float tolerance = std::fmax(0.000001f * scale, 8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
  }

  // Rounds to the nearest integer, halves to the even neighbour, saturating at the int range
  // (not-a-number gives 0) so that no float from data can make the conversion undefined.
  static int RoundToInt(float value) { return SaturateToInt(std::nearbyint(value)); }
  // Drops the fraction toward zero, saturating like RoundToInt.
  static int TruncToInt(float value) { return SaturateToInt(std::trunc(value)); }
  // An integer from lo to hi, both included, from the global generator (one draw, from
  // Range(lo, hi + 1)); lo when hi < lo. Safe at the ends of the int range.
  static int RandomIntInclusive(int lo, int hi);

  // First index whose element compares equal to `element` by the type's ordering (two NaNs
  // count as equal, as in a total order); -1 if none.
  template <class T>
  static int IndexOf(std::type_identity_t<std::span<const T>> array, const T& element) {
    for (std::size_t i = 0; i < array.size(); ++i) {
      if (OrderingEquals(array[i], element))
        return static_cast<int>(i);
    }
    return -1;
  }

  // First index whose element satisfies `match`; -1 if none (or `match` is empty). The length
  // is read again at every step, so a predicate that shrinks the list stays in bounds.
  template <class T>
  static int IndexOf(const std::vector<T>& list,
                     const std::type_identity_t<std::function<bool(const T&)>>& match) {
    if (!match)
      return -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (match(list[i]))
        return static_cast<int>(i);
    }
    return -1;
  }

  template <class T>
  static void SwapAt(std::span<T> list, int i, int j) {
    assert(i >= 0 && static_cast<std::size_t>(i) < list.size());
    assert(j >= 0 && static_cast<std::size_t>(j) < list.size());
    T tmp = std::move(list[static_cast<std::size_t>(i)]);
    list[static_cast<std::size_t>(i)] = std::move(list[static_cast<std::size_t>(j)]);
    list[static_cast<std::size_t>(j)] = std::move(tmp);
  }
  template <class T>
  static void SwapAt(std::vector<T>& list, int i, int j) {
    SwapAt(std::span<T>(list), i, j);
  }

  // Calls action(element, index) for each index below the list's current length (an action
  // that appends is visited on the new elements too). An empty action does nothing.
  template <class T>
  static void ForEach(std::vector<T>& list,
                      const std::type_identity_t<std::function<void(T&, int)>>& action) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (action)
        action(list[i], static_cast<int>(i));
    }
  }

  // Forward Fisher-Yates on the global generator: n - 1 draws for n >= 2, in increasing i, the
  // draw for i from [i, n). Nothing is drawn for 0 or 1 elements.
  template <class T>
  static void Shuffle(std::span<T> list) {
    const int n = static_cast<int>(list.size());
    for (int i = 0; i + 1 < n; ++i) {
      int r = engine::Random::Range(i, n);
      SwapAt(list, i, r);
    }
  }
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    Shuffle(std::span<T>(list));
  }

  // An element at a uniformly drawn index; the type's default (and no draw) when empty.
  template <class T>
  static T GetRandom(std::span<const T> list) {
    if (list.empty())
      return T{};
    int i = engine::Random::Range(0, static_cast<int>(list.size()));
    return list[static_cast<std::size_t>(i)];
  }
  template <class T>
  static T GetRandom(const std::vector<T>& list) {
    return GetRandom(std::span<const T>(list));
  }

  // Both ends interpolated, t clamped to [0, 1]; the integer form rounds halves to even.
  static Mirthwell::RandomRange Lerp(const Mirthwell::RandomRange& from,
                                     const Mirthwell::RandomRange& to, float t);
  static Mirthwell::RandomRangeInt Lerp(const Mirthwell::RandomRangeInt& from,
                                        const Mirthwell::RandomRangeInt& to, float t);

  // a = rem(angleA) strictly inside (rem(angleB - error), rem(angleB + error)), with rem the
  // remainder by 360 that keeps the sign. The window does not wrap across 0/360.
  static bool AngleApproxEquals(float angleA, float angleB, float error);

  static bool VectorEquals(const glm::vec3& vec, const glm::vec3& other) {
    return Approximately(vec.x, other.x) && Approximately(vec.y, other.y) &&
           Approximately(vec.z, other.z);
  }
  static bool VectorEquals(const glm::vec2& vec, const glm::vec2& other) {
    return Approximately(vec.x, other.x) && Approximately(vec.y, other.y);
  }

  // The colour with its alpha replaced.
  static glm::vec4 SetAlpha(glm::vec4 c, float alpha) {
    c.a = alpha;
    return c;
  }

  // Sets the layer of the object and of every descendant active in the scene; inactive ones
  // (and everything below them) keep theirs.
  static void SetLayerRecursively(engine::Transform& transform, int layer);

 private:
  static int SaturateToInt(float integral);

  template <class T>
  static bool OrderingEquals(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) {
      return (std::isnan(a) && std::isnan(b)) || a == b;
    } else if constexpr (std::three_way_comparable<T>) {
      return (a <=> b) == 0;
    } else {
      return a == b;
    }
  }
};
