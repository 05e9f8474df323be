#include "engine/scene/json_text.h"

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  std::size_t len;
  uint32_t cp;
  if (c < 0x80)
    return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size())
    return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) ||
      cp > 0x10FFFF)
    return 0;
  return len;
}

// "line L column C": L counts the line breaks before `offset`, C the bytes since the last one.
// With `column` the byte's own column (1 for the first of a line); without, the count of bytes
// read on its line, as the parser reports where it stopped.
std::string Where(std::string_view text, std::size_t offset, bool ownColumn) {
  const std::size_t end = offset < text.size() ? offset : text.size();
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + " column " +
         std::to_string(offset - lineStart + (ownColumn ? 1 : 0));
}

// The first NUL byte or broken UTF-8 sequence: the parser stops at one with a message that does
// not say which it was.
std::optional<JsonTextError> FindBadByte(std::string_view text) {
  std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (i < text.size()) {
    if (text[i] == '\0')
      return JsonTextError{Where(text, i, true) + ": NUL byte in the file"};
    const std::size_t len = Utf8Length(text, i);
    if (len == 0)
      return JsonTextError{Where(text, i, true) + ": invalid UTF-8"};
    i += len;
  }
  return std::nullopt;
}

// The parser's input, counting what it has read, so that the events that need a position (a
// key, an opening bracket) find it. A string or a bracket is read up to its last byte and no
// further when its event comes.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char** read) : at_(at), read_(read) {}
  const char& operator*() const { return *at_; }
  CountingIterator& operator++() {
    *read_ = ++at_;
    return *this;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** read_;
};

// Builds the document as the parser's own builder does, and refuses keys given twice and
// nesting past the limit.
class CheckedBuilder : public nlohmann::json_sax<Json> {
 public:
  CheckedBuilder(std::string_view text, const char* const& read, Json& root)
      : text_(text), read_(read), root_(root) {}

  std::optional<JsonTextError> error;

  bool null() override { return Put(nullptr) != nullptr; }
  bool boolean(bool v) override { return Put(v) != nullptr; }
  bool number_integer(number_integer_t v) override { return Put(v) != nullptr; }
  bool number_unsigned(number_unsigned_t v) override { return Put(v) != nullptr; }
  bool number_float(number_float_t v, const string_t&) override { return Put(v) != nullptr; }
  bool string(string_t& v) override { return Put(std::move(v)) != nullptr; }
  bool binary(binary_t& v) override { return Put(Json::binary(std::move(v))) != nullptr; }

  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& name) override {
    // One look-up per key: the slot is made here, or the key was there already (and `name` is
    // then left as it was, for the message).
    auto [slot, fresh] = open_.back()->get_ref<Json::object_t&>().try_emplace(std::move(name));
    if (!fresh) {
      // The parser hands over the key decoded ("\u0061" is "a"); the message points at its
      // opening quote, the last unescaped one before the closing quote just read.
      std::size_t quote = Offset() - 1;
      while (quote > 0) {
        --quote;
        std::size_t backslashes = 0;
        while (quote > backslashes && text_[quote - 1 - backslashes] == '\\')
          ++backslashes;
        if (text_[quote] == '"' && backslashes % 2 == 0)
          break;
      }
      return Fail(Where(text_, quote, true) + ": duplicate key " + Quoted(name));
    }
    slot_ = &slot->second;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& e) override {
    if (e.id == 406) {
      // A number past the range of a double; the parser has read just past it.
      const std::size_t start = position - lastToken.size();
      return Fail(Where(text_, start, true) +
                  ": number out of range: " + ShortenForMessage(lastToken));
    }
    if (std::optional<JsonTextError> bad = FindBadByte(text_)) {
      error = std::move(bad);
      return false;
    }
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." keeps
    // what follows the position, and the position is ours.
    std::string what = e.what();
    const std::size_t from = what.find("parse error");
    const std::size_t colon = from == what.npos ? what.npos : what.find(": ", from);
    if (colon != what.npos)
      what = Where(text_, position, false) + ": " + what.substr(colon + 2);
    else if (const std::size_t close = what.find("] "); close != what.npos)
      what.erase(0, close + 2);
    // The parser quotes everything it read of the bad token; an unterminated string can be the
    // rest of the file.
    constexpr std::string_view kLastRead = "last read: '";
    if (std::size_t start = what.find(kLastRead); start != what.npos) {
      start += kLastRead.size();
      std::size_t end = what.rfind("'; expected ");
      if (end == what.npos || end < start)
        end = what.size() - 1;
      if (end >= start)
        what.replace(start, end - start,
                     ShortenForMessage(std::string_view(what).substr(start, end - start)));
    }
    error = JsonTextError{std::move(what), true};
    return false;
  }

 private:
  std::size_t Offset() const { return static_cast<std::size_t>(read_ - text_.data()); }

  static std::string Quoted(const std::string& s) {
    return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  bool Fail(std::string message) {
    error = JsonTextError{std::move(message)};
    return false;
  }

  // Places a value in the array or under the key being read; returns where it went.
  template <class V>
  Json* Put(V&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(value));
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.emplace_back(std::forward<V>(value));
      return &parent.back();
    }
    *slot_ = Json(std::forward<V>(value));
    return slot_;
  }

  bool Open(Json container) {
    if (open_.size() >= kMaxJsonDepth) {
      // The bracket is the last byte read.
      return Fail(Where(text_, Offset() - 1, true) + ": nested deeper than " +
                  std::to_string(kMaxJsonDepth) + " levels");
    }
    open_.push_back(Put(std::move(container)));
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  std::string_view text_;
  const char* const& read_;
  Json& root_;
  std::vector<Json*> open_;  // the containers being filled, outermost first
  Json* slot_ = nullptr;     // the value of the key just read
};

}  // namespace

std::string ShortenForMessage(std::string_view token) {
  constexpr std::size_t kShown = 40;
  if (token.size() <= kShown)
    return std::string(token);
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(token.substr(0, cut)) + "...";
}

std::optional<JsonTextError> ParseJsonText(std::string_view text, Json& out) {
  const char* read = text.data();
  Json root;
  CheckedBuilder builder(text, read, root);
  const CountingIterator first(text.data(), &read);
  const CountingIterator last(text.data() + text.size(), &read);
  if (!Json::sax_parse(first, last, &builder) || builder.error) {
    if (builder.error)
      return builder.error;
    return JsonTextError{"the parser stopped without saying why", true};
  }
  out = std::move(root);
  return std::nullopt;
}

}  // namespace engine
