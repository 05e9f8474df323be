#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/range_codecs.h"

using engine::FieldCodec;
using engine::FieldError;
using engine::Json;

namespace {

// Range fields hold no references, so any lookup is a test failure.
class NoReferences : public engine::LoadContext {
 public:
  // The return type is a reference, so with no object to hand back, throwing is the only way to
  // refuse.
  engine::SceneObject& ResolveObject(std::string_view) override {
    throw FieldError("no references here");
  }
  engine::Component& ResolveComponent(std::string_view,
                                      const std::function<bool(const engine::Component&)>&,
                                      std::string_view) override {
    throw FieldError("no references here");
  }
};

// Reads one value of type T through its codec. Errors are not caught, so a refused value ends the
// calling test with a failure.
template <class T>
T Read(const Json& j) {
  NoReferences ctx;
  T v{};
  FieldCodec<T>::Read(j, v, ctx);
  return v;
}

template <class T>
Json Written(const T& v) {
  Json out;
  FieldCodec<T>::Write(v, out);
  return out;
}

TEST(RangeCodecs, ReadAndWriteRoundTrip) {
  auto m = Read<Mirthwell::MinMax>(Json::parse("[0.5, 2]"));
  EXPECT_EQ(m.min, 0.5f);
  EXPECT_EQ(m.max, 2.0f);
  EXPECT_EQ(Written(m), Json::parse("[0.5, 2.0]"));

  auto r = Read<Mirthwell::RandomRange>(Json::parse("[-1, 1]"));
  EXPECT_EQ(r.min, -1.0f);
  EXPECT_EQ(Written(r), Json::parse("[-1.0, 1.0]"));

  auto i = Read<Mirthwell::RandomRangeInt>(Json::parse("[2, 4]"));
  EXPECT_EQ(i.min, 2);
  EXPECT_EQ(i.max, 4);
  EXPECT_EQ(Written(i), Json::parse("[2, 4]"));

  auto v = Read<Mirthwell::MinMaxVector3>(Json::parse("[[1, 2, 3], [4, 5, 6]]"));
  EXPECT_EQ(v.min, glm::vec3(1, 2, 3));
  EXPECT_EQ(v.max, glm::vec3(4, 5, 6));
  EXPECT_EQ(Written(v), Json::parse("[[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]"));
}

TEST(RangeCodecs, BadValuesAreRefusedAndLeaveTheFieldAlone) {
  struct Case {
    const char* type;
    const char* json;
  };
  // Each text is valid JSON, so the refusal must come from the codec. 1e300 fits a double but not
  // a float, 3000000000 is above the int maximum of 2147483647, and 1.5 is not whole. In [1, "2"]
  // the first end is good, which would expose a codec that stores min before looking at max.
  const Case cases[] = {
      {"MinMax", "1"},
      {"MinMax", "[1]"},
      {"MinMax", "[1, 2, 3]"},
      {"MinMax", "[1, \"2\"]"},
      {"MinMax", "[1, 1e300]"},
      {"RandomRange", "{\"min\": 1, \"max\": 2}"},
      {"RandomRangeInt", "[1.5, 2]"},
      {"RandomRangeInt", "[1, 3000000000]"},
      {"MinMaxVector3", "[[1, 2, 3]]"},
      {"MinMaxVector3", "[[1, 2, 3], [4, 5]]"},
      {"MinMaxVector3", "[1, 2]"},
  };
  for (const Case& c : cases) {
    // Adds the type and the text to any failure message, since the cases share the same
    // assertions.
    SCOPED_TRACE(std::string(c.type) + " " + c.json);
    Json j = Json::parse(c.json);
    NoReferences ctx;
    // Copied to std::string so that == compares the characters and not two pointers.
    std::string type = c.type;
    if (type == "MinMax") {
      // The starting values 7 and 8 occur in none of the texts, so a partial write cannot go
      // unnoticed.
      Mirthwell::MinMax v(7, 8);
      EXPECT_THROW(FieldCodec<Mirthwell::MinMax>::Read(j, v, ctx), FieldError);
      EXPECT_EQ(v.min, 7.0f);
      EXPECT_EQ(v.max, 8.0f);
    } else if (type == "RandomRange") {
      Mirthwell::RandomRange v(7, 8);
      EXPECT_THROW(FieldCodec<Mirthwell::RandomRange>::Read(j, v, ctx), FieldError);
      EXPECT_EQ(v.min, 7.0f);
    } else if (type == "RandomRangeInt") {
      Mirthwell::RandomRangeInt v(7, 8);
      EXPECT_THROW(FieldCodec<Mirthwell::RandomRangeInt>::Read(j, v, ctx), FieldError);
      EXPECT_EQ(v.min, 7);
      EXPECT_EQ(v.max, 8);
    } else {
      // This last branch takes every name not matched above, so a case for a new type needs its
      // own branch before it.
      Mirthwell::MinMaxVector3 v(glm::vec3(7), glm::vec3(8));
      EXPECT_THROW(FieldCodec<Mirthwell::MinMaxVector3>::Read(j, v, ctx), FieldError);
      EXPECT_EQ(v.min, glm::vec3(7));
      EXPECT_EQ(v.max, glm::vec3(8));
    }
  }
}

}  // namespace
