#pragma once

// Scene-file forms of the range types: [min, max], and [[x, y, z], [x, y, z]] for points.
// Include this where a component registers a range field.

#include "engine/scene/field_codec.h"
#include "util/min_max.h"
#include "util/min_max_vector3.h"
#include "util/random_range.h"
#include "util/random_range_int.h"

namespace engine {

template <>
struct FieldCodec<Mirthwell::MinMax> {
  static constexpr const char* kName = "MinMax";
  static void Read(const Json& j, Mirthwell::MinMax& v, LoadContext&);
  static void Write(const Mirthwell::MinMax& v, Json& out);
};

template <>
struct FieldCodec<Mirthwell::RandomRange> {
  static constexpr const char* kName = "RandomRange";
  static void Read(const Json& j, Mirthwell::RandomRange& v, LoadContext&);
  static void Write(const Mirthwell::RandomRange& v, Json& out);
};

template <>
struct FieldCodec<Mirthwell::RandomRangeInt> {
  static constexpr const char* kName = "RandomRangeInt";
  static void Read(const Json& j, Mirthwell::RandomRangeInt& v, LoadContext& ctx);
  static void Write(const Mirthwell::RandomRangeInt& v, Json& out);
};

template <>
struct FieldCodec<Mirthwell::MinMaxVector3> {
  static constexpr const char* kName = "MinMaxVector3";
  static void Read(const Json& j, Mirthwell::MinMaxVector3& v, LoadContext&);
  static void Write(const Mirthwell::MinMaxVector3& v, Json& out);
};

}  // namespace engine
