#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

// Deeper nesting than this is refused: no scene of ours comes near it, and the parser recurses.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Why a text was refused: "line L column C: what".
struct JsonTextError {
  std::string message;
  // The text is not JSON at all, as opposed to JSON the game refuses (NUL bytes, broken UTF-8,
  // nesting past kMaxJsonDepth, a key given twice, a number past the range of a double): a --set
  // value that is not JSON is taken as a bare string, the others are errors.
  bool syntax = false;
};

// Parses `text` strictly (one value, no comments) into `out`. The parser alone would keep the
// last of two equal keys without a word and turn a huge number into an error that quotes all of
// it; this reads in one pass and reports the first fault with its line and column.
std::optional<JsonTextError> ParseJsonText(std::string_view text, Json& out);

}  // namespace engine
