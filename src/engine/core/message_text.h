#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one (a stray or cut byte, an
// overlong form, a surrogate, past U+10FFFF).
std::size_t Utf8Length(std::string_view s, std::size_t i);

// A piece of outside text inside a message: at most 40 bytes, cut at a character boundary.
std::string ShortenForMessage(std::string_view token);

// Outside text (a file's names, keys and values, a command line's) inside a message, so that
// the message stays one line a terminal shows as it is: control characters (C0, DEL, C1),
// the Unicode line and paragraph separators and bytes that are not UTF-8 are written as escapes
// ("\n", "\u001b", "\xff"); every other character is kept.
std::string EscapeForMessage(std::string_view text);

// The same between double quotes, with quotes and backslashes escaped too: "a\"b".
std::string QuoteForMessage(std::string_view text);

}  // namespace engine
