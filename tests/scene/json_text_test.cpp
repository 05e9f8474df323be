#include <gtest/gtest.h>

#include <string>

#include "engine/scene/json_text.h"

namespace {

using engine::Json;

// The same document down to each number's kind (unsigned, signed or double), which == alone
// does not tell apart.
void ExpectSame(const Json& a, const Json& b, const std::string& where) {
  ASSERT_EQ(a.type(), b.type()) << where;
  if (a.is_object()) {
    ASSERT_EQ(a.size(), b.size()) << where;
    for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt) {
      ASSERT_EQ(it.key(), jt.key()) << where;
      ExpectSame(*it, *jt, where + "/" + it.key());
    }
  } else if (a.is_array()) {
    ASSERT_EQ(a.size(), b.size()) << where;
    for (std::size_t i = 0; i < a.size(); ++i)
      ExpectSame(a[i], b[i], where + "[" + std::to_string(i) + "]");
  } else if (a.is_number_float()) {
    // Bit for bit, so -0.0 and 0.0 differ.
    ASSERT_EQ(a.dump(), b.dump()) << where;
  } else {
    ASSERT_EQ(a, b) << where;
  }
}

std::string Nested(int depth) {
  return std::string(depth, '[') + "1" + std::string(depth, ']');
}

// Sound text reads into exactly what nlohmann's own parser makes of it.
TEST(JsonText, SoundTextReadsAsTheLibraryReadsIt) {
  const std::string texts[] = {
      R"({"a": 1, "b": [true, false, null], "c": {}, "d": [], "e": ""})",
      " \t\r\n[1] \n",
      "\xEF\xBB\xBF{\"bom\": 1}",
      // Every kind of number, and the edges between them.
      "[0, -0, 1, -1, 0.0, -0.0, 1.5, -1.5e-3, 1E5, 2e+2, 3e-2, 1.0]",
      "[18446744073709551615, 18446744073709551616, 9223372036854775807, -9223372036854775808,"
      " -9223372036854775809, 123456789012345678901234567890]",
      "[1.7976931348623157e308, 4.9e-324, 1e-400, 0.1, 0.30000000000000004, "
      "2.2250738585072014e-308]",
      // Escapes, surrogate pairs, raw UTF-8 and DEL.
      R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20AC", "\ud83d\ude00", "\u0000x"])",
      "[\"h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F\"]",
      R"({"k\u0061": "v", "z": {"y": {"x": [[], [{}]]}}})",
      Nested(64),
  };
  for (const std::string& text : texts) {
    Json ours;
    ASSERT_EQ(engine::ParseJsonText(text, ours), std::nullopt) << text;
    ExpectSame(ours, Json::parse(text), text);
  }
}

// Faults the quick reader leaves to the careful one still come back with their messages, and
// text the library refuses is refused.
TEST(JsonText, FaultsAreReportedWithTheirPlace) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\"a\": 1,\n \"a\": 2}", R"(line 2 column 2: duplicate key "a")"},
      {Nested(65), "line 1 column 65: nested deeper than 64 levels"},
      {"[1, 1e400]", "line 1 column 5: number out of range: 1e400"},
      {"[\"a\xC0\xAF\"]", "line 1 column 4: invalid UTF-8"},
      {std::string("[\"a\0\"]", 5), "line 1 column 4: NUL byte in the file"},
  };
  for (const auto& [text, message] : cases) {
    Json out;
    const auto error = engine::ParseJsonText(text, out);
    ASSERT_TRUE(error) << text;
    EXPECT_EQ(error->message, message);
    EXPECT_FALSE(error->syntax);
  }
  const std::string refused[] = {
      "[01]",       "[1.]",        "[.5]",          "[-]",           "[1e]",
      "[+1]",       "[1,]",        "{,}",           "{\"a\" 1}",     "{\"a\":1,}",
      "[\"\\x\"]",  "[\"\\u12\"]", "[\"\\ud800\"]", "[\"\\udc00\"]", "[\"\\ud800\\u0041\"]",
      "[\"a\tb\"]", "[tru]",       "nul",           "[1] [2]",       "[\"abc",
      "/* no */ 1", "[NaN]",       "[Infinity]",    "[1 2]",         "{\"a\":}",
  };
  for (const std::string& text : refused) {
    Json out;
    const auto error = engine::ParseJsonText(text, out);
    ASSERT_TRUE(error) << text;
    EXPECT_TRUE(error->syntax) << text << ": " << error->message;
    EXPECT_FALSE(Json::accept(text)) << text;
  }
}

}  // namespace
