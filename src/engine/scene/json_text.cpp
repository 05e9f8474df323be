#include "engine/scene/json_text.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/message_text.h"

namespace engine {
namespace {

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

// The reader for text that is sound, which is nearly all of it: it takes a contiguous buffer
// in one pass and builds the same document the checked builder below would. It stops at the
// first thing it does not take (any fault, a duplicate key, a depth past the limit, a number it
// cannot place exactly) without a message; the checked parse then runs and says what and where.
class FastReader {
 public:
  explicit FastReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool Read(Json& out) {
    if (end_ - at_ >= 3 && std::string_view(at_, 3) == "\xEF\xBB\xBF")
      at_ += 3;
    SkipSpace();
    if (!Value(out, 0))
      return false;
    SkipSpace();
    return at_ == end_;
  }

 private:
  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
      ++at_;
  }

  bool Literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::string_view(at_, word.size()) != word)
      return false;
    at_ += word.size();
    return true;
  }

  bool Value(Json& out, std::size_t depth) {
    if (at_ == end_)
      return false;
    switch (*at_) {
      case '{':
        return depth < kMaxJsonDepth && Object(out, depth + 1);
      case '[':
        return depth < kMaxJsonDepth && Array(out, depth + 1);
      case '"': {
        std::string s;
        if (!String(s))
          return false;
        out = std::move(s);
        return true;
      }
      case 't':
        out = true;
        return Literal("true");
      case 'f':
        out = false;
        return Literal("false");
      case 'n':
        out = nullptr;
        return Literal("null");
      default:
        return Number(out);
    }
  }

  bool Object(Json& out, std::size_t depth) {
    ++at_;
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    SkipSpace();
    if (at_ != end_ && *at_ == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      std::string name;
      if (at_ == end_ || *at_ != '"' || !String(name))
        return false;
      SkipSpace();
      if (at_ == end_ || *at_ != ':')
        return false;
      ++at_;
      SkipSpace();
      auto [slot, fresh] = members.try_emplace(std::move(name));
      bool closed = false;
      if (!fresh || !Value(slot->second, depth) || !Next('}', closed))
        return false;
      if (closed)
        return true;
    }
  }

  bool Array(Json& out, std::size_t depth) {
    ++at_;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    SkipSpace();
    if (at_ != end_ && *at_ == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      bool closed = false;
      if (!Value(items.emplace_back(), depth) || !Next(']', closed))
        return false;
      if (closed)
        return true;
    }
  }

  // After a member or an item: past the closing bracket (`closed`) or past a comma and the space
  // after it; false at anything else.
  bool Next(char close, bool& closed) {
    SkipSpace();
    if (at_ == end_ || (*at_ != close && *at_ != ','))
      return false;
    closed = *at_++ == close;
    SkipSpace();
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u".
  bool CodeUnit(uint32_t& unit) {
    if (end_ - at_ < 4)
      return false;
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = Hex(*at_++);
      if (digit < 0)
        return false;
      unit = (unit << 4) | static_cast<uint32_t>(digit);
    }
    return true;
  }

  static void AppendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool Escape(std::string& s) {
    if (at_ == end_)
      return false;
    switch (*at_++) {
      case '"':
        s += '"';
        return true;
      case '\\':
        s += '\\';
        return true;
      case '/':
        s += '/';
        return true;
      case 'b':
        s += '\b';
        return true;
      case 'f':
        s += '\f';
        return true;
      case 'n':
        s += '\n';
        return true;
      case 'r':
        s += '\r';
        return true;
      case 't':
        s += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    uint32_t cp;
    if (!CodeUnit(cp) || (cp >= 0xDC00 && cp <= 0xDFFF))
      return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      uint32_t low;
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u')
        return false;
      at_ += 2;
      if (!CodeUnit(low) || low < 0xDC00 || low > 0xDFFF)
        return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(s, cp);
    return true;
  }

  // At the opening quote; decodes up to and past the closing one.
  bool String(std::string& s) {
    ++at_;
    const char* run = at_;  // the first byte not yet copied
    while (at_ != end_) {
      const unsigned char c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        s.append(run, at_);
        ++at_;
        return true;
      }
      if (c < 0x20)
        return false;
      if (c == '\\') {
        s.append(run, at_);
        ++at_;
        if (!Escape(s))
          return false;
        run = at_;
      } else if (c < 0x80) {
        ++at_;
      } else {
        const std::size_t len =
            Utf8Length(std::string_view(at_, static_cast<std::size_t>(end_ - at_)), 0);
        if (len == 0)
          return false;
        at_ += len;
      }
    }
    return false;
  }

  bool Digits() {
    const char* start = at_;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9')
      ++at_;
    return at_ != start;
  }

  bool Number(Json& out) {
    const char* start = at_;
    if (*at_ == '-')
      ++at_;
    if (at_ == end_)
      return false;
    if (*at_ == '0')
      ++at_;
    else if (!(*at_ >= '1' && *at_ <= '9') || !Digits())
      return false;
    bool integral = true;
    if (at_ != end_ && *at_ == '.') {
      ++at_;
      integral = false;
      if (!Digits())
        return false;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      integral = false;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-'))
        ++at_;
      if (!Digits())
        return false;
    }
    // Integers that fit stay integers, signed when negative; the rest are doubles, as the
    // checked parse makes them.
    if (integral) {
      if (*start == '-') {
        int64_t v;
        if (std::from_chars(start, at_, v).ec == std::errc{}) {
          out = v;
          return true;
        }
      } else {
        uint64_t v;
        if (std::from_chars(start, at_, v).ec == std::errc{}) {
          out = v;
          return true;
        }
      }
    }
    // Out of range either way (past a double's range, or under its smallest) is left to the
    // checked parse, which knows how to say it.
    double v;
    if (std::from_chars(start, at_, v).ec != std::errc{})
      return false;
    out = v;
    return true;
  }

  const char* at_;
  const char* end_;
};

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
      return Fail(Where(text_, quote, true) + ": duplicate key " + QuoteForMessage(name));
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
    // The parser quotes everything it read of the bad token (`lastToken`, as it shows it); an
    // unterminated string can be the rest of the file, and may itself hold "'; expected ".
    constexpr std::string_view kLastRead = "last read: '";
    if (std::size_t start = what.find(kLastRead); start != what.npos) {
      start += kLastRead.size();
      if (what.compare(start, lastToken.size(), lastToken) == 0)
        what.replace(start, lastToken.size(), EscapeForMessage(ShortenForMessage(lastToken)));
      else
        what = what.substr(0, start) + EscapeForMessage(ShortenForMessage(what.substr(start)));
    }
    error = JsonTextError{std::move(what), true};
    return false;
  }

 private:
  std::size_t Offset() const { return static_cast<std::size_t>(read_ - text_.data()); }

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

std::optional<JsonTextError> ParseJsonText(std::string_view text, Json& out) {
  {
    Json root;
    if (FastReader(text).Read(root)) {
      out = std::move(root);
      return std::nullopt;
    }
  }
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
