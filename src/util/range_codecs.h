/*
 * Specializes the engine's field codec for the four range types, so that each is stored as a
 * two-element JSON array. Each Read checks the outer shape through one shared helper, parses both
 * ends and assigns the field last, so an exception on the way leaves the old value whole. Each
 * Write produces the same shape that Read accepts. C++ needs a specialization declared before the
 * first use that would instantiate the general template, hence the include where the field is
 * registered.
 */
#pragma once

// Scene-file forms of the range types: [min, max], and [[x, y, z], [x, y, z]] for points.
// Include this where a component registers a range field.

#include "engine/scene/registry.h"
#include "util/min_max.h"
#include "util/min_max_vector3.h"
#include "util/random_range.h"
#include "util/random_range_int.h"

namespace engine {

namespace range_codec_detail {
// Hands back j itself, not a copy, once it is known to hold exactly two elements, so callers can
// index 0 and 1 without a further check.
inline const Json& Pair(const Json& j, const char* what) {
  if (!j.is_array() || j.size() != 2)
    throw FieldError(std::string("expected ") + what);
  return j;
}
}  // namespace range_codec_detail

template <>
struct FieldCodec<Mirthwell::MinMax> {
  static constexpr const char* kName = "MinMax";
  static void Read(const Json& j, Mirthwell::MinMax& v, LoadContext&) {
    const Json& a = range_codec_detail::Pair(j, "[min, max] (two numbers)");
    v = Mirthwell::MinMax(FieldCodec<float>::ReadNumber(a[0]), FieldCodec<float>::ReadNumber(a[1]));
  }
  static Json Write(const Mirthwell::MinMax& v) {
    return Json::array({FieldCodec<float>::Write(v.min), FieldCodec<float>::Write(v.max)});
  }
};

template <>
struct FieldCodec<Mirthwell::RandomRange> {
  static constexpr const char* kName = "RandomRange";
  static void Read(const Json& j, Mirthwell::RandomRange& v, LoadContext&) {
    const Json& a = range_codec_detail::Pair(j, "[min, max] (two numbers)");
    v = Mirthwell::RandomRange(FieldCodec<float>::ReadNumber(a[0]),
                               FieldCodec<float>::ReadNumber(a[1]));
  }
  static Json Write(const Mirthwell::RandomRange& v) {
    return Json::array({FieldCodec<float>::Write(v.min), FieldCodec<float>::Write(v.max)});
  }
};

template <>
struct FieldCodec<Mirthwell::RandomRangeInt> {
  static constexpr const char* kName = "RandomRangeInt";
  static void Read(const Json& j, Mirthwell::RandomRangeInt& v, LoadContext& ctx) {
    const Json& a = range_codec_detail::Pair(j, "[min, max] (two integers)");
    // The int codec writes through its reference argument, so the ends go into a local first; a
    // bad second end then cannot leave v half changed.
    Mirthwell::RandomRangeInt r;
    FieldCodec<int>::Read(a[0], r.min, ctx);
    FieldCodec<int>::Read(a[1], r.max, ctx);
    v = r;
  }
  static Json Write(const Mirthwell::RandomRangeInt& v) { return Json::array({v.min, v.max}); }
};

template <>
struct FieldCodec<Mirthwell::MinMaxVector3> {
  static constexpr const char* kName = "MinMaxVector3";
  static void Read(const Json& j, Mirthwell::MinMaxVector3& v, LoadContext&) {
    const Json& a = range_codec_detail::Pair(j, "[[x, y, z], [x, y, z]]");
    Mirthwell::MinMaxVector3 r;
    // An error from one point is rethrown with the shape of the whole pair in front. The pair
    // check stays outside the try because its message already names that shape.
    try {
      FloatArrayCodec<3>::ReadInto(a[0], &r.min[0]);
      FloatArrayCodec<3>::ReadInto(a[1], &r.max[0]);
    } catch (const FieldError& e) {
      throw FieldError(std::string("expected [[x, y, z], [x, y, z]]: ") + e.what());
    }
    v = r;
  }
  static Json Write(const Mirthwell::MinMaxVector3& v) {
    return Json::array(
        {FloatArrayCodec<3>::WriteFrom(&v.min[0]), FloatArrayCodec<3>::WriteFrom(&v.max[0])});
  }
};

}  // namespace engine
