#include "engine/platform/settings_reader.h"

#include <cerrno>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/message_text.h"
#include "engine/platform/settings_error.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads the top-level object key by key, so that one bad value costs only its own key and a cut
// off file keeps what came before the cut. Nothing nested is built, however deep the file goes.
class SettingsReader {
 public:
  using Int = Json::number_integer_t;
  using Unsigned = Json::number_unsigned_t;
  using Float = Json::number_float_t;
  using String = Json::string_t;
  using Binary = Json::binary_t;

  explicit SettingsReader(std::string_view text) : text_(text) {}

  std::map<std::string, int32_t, std::less<>> kept;
  // Invalid keys and why, each reported once.
  std::map<std::string, std::string> invalid;
  std::string error;
  // Where the number that stopped the parser lies (offset, length); length 0 for none.
  std::pair<std::size_t, std::size_t> overflow{0, 0};

  bool null() { return Scalar(false, 0); }
  bool boolean(bool) { return Scalar(false, 0); }
  bool number_integer(Int v) {
    return Scalar(
        v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(), v,
        true);
  }
  bool number_unsigned(Unsigned v) {
    const bool fits = v <= static_cast<Unsigned>(std::numeric_limits<int32_t>::max());
    return Scalar(fits, fits ? static_cast<Int>(v) : 0, true);
  }
  bool number_float(Float, const String&) { return Scalar(false, 0, true); }
  bool string(String&) { return Scalar(false, 0); }
  bool binary(Binary&) { return Scalar(false, 0); }

  bool start_object(std::size_t) { return Open(); }
  bool start_array(std::size_t) {
    if (depth_ == 0)
      return NotAnObject();
    return Open();
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(String& k) {
    if (depth_ != 1)
      return true;
    Commit();
    key_ = k;
    haveKey_ = true;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) {
    // The parser gives up at a number too large for a double (1e400); Load reads it as null.
    constexpr int kNumberOverflow = 406;
    if (e.id == kNumberOverflow && position >= token.size() &&
        text_.substr(position - token.size(), token.size()) == token) {
      overflow = {position - token.size(), token.size()};
    }
    // A value is trusted only once the parser has read past it: a number that runs into the end
    // of the file may have lost digits to the cut ("level": 123 cut to 12), while one followed
    // by anything at all is whole.
    if (haveKey_) {
      const bool numberAtEnd =
          pendingNumber_ && !text_.empty() && text_.back() >= '0' && text_.back() <= '9';
      if (havePending_ && depth_ == 1 && !numberAtEnd)
        Commit();
      else
        Reject(key_, "its value is cut off");
    }
    haveKey_ = false;
    error = "not valid JSON at byte " + std::to_string(position);
    // nlohmann's message repeats the position; keep only its reason.
    const std::string what = e.what();
    const std::size_t colon = what.rfind(": ");
    if (colon != std::string::npos)
      error += " (" + EscapeForMessage(what.substr(colon + 2)) + ")";
    return false;
  }

  bool broken() const { return !error.empty() || !invalid.empty(); }

 private:
  bool Scalar(bool valid, Int value, bool number = false) {
    if (depth_ == 0)
      return NotAnObject();
    if (depth_ == 1 && haveKey_) {
      pendingValid_ = valid;
      pendingValue_ = static_cast<int32_t>(valid ? value : 0);
      pendingNumber_ = number;
      havePending_ = true;
    }
    return true;
  }
  bool Open() {
    // A container as a key's value is not an integer.
    if (depth_ == 1 && haveKey_) {
      pendingValid_ = false;
      havePending_ = true;
    }
    ++depth_;
    return true;
  }
  bool Close() {
    if (depth_ == 1)
      Commit();
    --depth_;
    return true;
  }
  bool NotAnObject() {
    error = "the file is not a JSON object";
    return false;
  }
  void Commit() {
    if (!haveKey_)
      return;
    if (havePending_ && pendingValid_) {
      kept[key_] = pendingValue_;
      invalid.erase(key_);
    } else {
      Reject(key_, "it is not a 32-bit integer");
    }
    haveKey_ = false;
    havePending_ = false;
    pendingNumber_ = false;
  }
  void Reject(const std::string& k, const std::string& why) {
    kept.erase(k);
    invalid.emplace(k, why);
  }

  std::string_view text_;
  int depth_ = 0;
  std::string key_;
  bool haveKey_ = false;
  bool havePending_ = false;
  bool pendingValid_ = false;
  bool pendingNumber_ = false;
  int32_t pendingValue_ = 0;
};

}  // namespace

SettingsRead ReadSettings(FileOps& ops, const std::string& path, std::size_t limit) {
  SettingsRead read;
  std::string text;
  read.err = ops.ReadFile(path, limit, text);
  // Checked before the read too; this catches a swap in between.
  if (read.err == EISDIR || read.err == EINVAL)
    throw SettingsError("settings file " + path + " is not a regular file; it is left untouched");
  if (read.err != 0)
    return read;
  SettingsReader reader(text);
  Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/true);
  // A number too large for a double stops the parser; read it as null, a value of the wrong type,
  // so that the keys after it are kept. Such a number is longer than "null", so this ends. The
  // copy set aside is the file as it was on disk.
  while (reader.overflow.second != 0) {
    text.replace(reader.overflow.first, reader.overflow.second, "null");
    reader = SettingsReader(text);
    Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/true);
  }
  for (const auto& [key, why] : reader.invalid) {
    Log::Warning("settings", "key " + QuoteForMessage(key) + " in " + path + " is dropped (" + why +
                                 "); it falls back to its default");
  }
  read.broken = reader.broken();
  read.kept = std::move(reader.kept);
  read.error = std::move(reader.error);
  return read;
}

}  // namespace engine
