#include "util/range_codecs.h"

#include <string>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
const Json& Pair(const Json& j, const char* what) {
  if (!j.is_array() || j.size() != 2)
    throw FieldError(std::string("expected ") + what);
  return j;
}

void WritePair(float min, float max, Json& out) {
  out = Json::array();
  FieldCodec<float>::Write(min, out.emplace_back());
  FieldCodec<float>::Write(max, out.emplace_back());
}
}  // namespace

void FieldCodec<Mirthwell::MinMax>::Read(const Json& j, Mirthwell::MinMax& v, LoadContext&) {
  const Json& a = Pair(j, "[min, max] (two numbers)");
  v = Mirthwell::MinMax(FieldCodec<float>::ReadNumber(a[0]), FieldCodec<float>::ReadNumber(a[1]));
}

void FieldCodec<Mirthwell::MinMax>::Write(const Mirthwell::MinMax& v, Json& out) {
  WritePair(v.min, v.max, out);
}

void FieldCodec<Mirthwell::RandomRange>::Read(const Json& j, Mirthwell::RandomRange& v,
                                              LoadContext&) {
  const Json& a = Pair(j, "[min, max] (two numbers)");
  v = Mirthwell::RandomRange(FieldCodec<float>::ReadNumber(a[0]),
                             FieldCodec<float>::ReadNumber(a[1]));
}

void FieldCodec<Mirthwell::RandomRange>::Write(const Mirthwell::RandomRange& v, Json& out) {
  WritePair(v.min, v.max, out);
}

void FieldCodec<Mirthwell::RandomRangeInt>::Read(const Json& j, Mirthwell::RandomRangeInt& v,
                                                 LoadContext& ctx) {
  const Json& a = Pair(j, "[min, max] (two integers)");
  Mirthwell::RandomRangeInt r;
  FieldCodec<int>::Read(a[0], r.min, ctx);
  FieldCodec<int>::Read(a[1], r.max, ctx);
  v = r;
}

void FieldCodec<Mirthwell::RandomRangeInt>::Write(const Mirthwell::RandomRangeInt& v, Json& out) {
  out = Json::array({v.min, v.max});
}

void FieldCodec<Mirthwell::MinMaxVector3>::Read(const Json& j, Mirthwell::MinMaxVector3& v,
                                                LoadContext&) {
  const Json& a = Pair(j, "[[x, y, z], [x, y, z]]");
  Mirthwell::MinMaxVector3 r;
  try {
    FloatArrayCodec<3>::ReadInto(a[0], &r.min[0]);
    FloatArrayCodec<3>::ReadInto(a[1], &r.max[0]);
  } catch (const FieldError& e) {
    throw FieldError(std::string("expected [[x, y, z], [x, y, z]]: ") + e.what());
  }
  v = r;
}

void FieldCodec<Mirthwell::MinMaxVector3>::Write(const Mirthwell::MinMaxVector3& v, Json& out) {
  out = Json::array();
  FloatArrayCodec<3>::WriteFrom(&v.min[0], out.emplace_back());
  FloatArrayCodec<3>::WriteFrom(&v.max[0], out.emplace_back());
}

}  // namespace engine
