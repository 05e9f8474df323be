#include "engine/platform/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

SettingsStore* g_current = nullptr;

// Why a settings file could not be read, in words a player can act on.
std::string ReadErrorText(int err) {
  return err == EFBIG ? "it is larger than 1 MiB" : std::strerror(err);
}

// What a path names, in words, for what the store refuses; "" for a regular file or nothing.
std::string NotAFileText(mode_t mode) {
  if (S_ISREG(mode))
    return "";
  if (S_ISDIR(mode))
    return "a directory";
  if (S_ISFIFO(mode))
    return "a named pipe";
  if (S_ISSOCK(mode))
    return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "a device";
  return "not a regular file";
}

// The file behind `path`: a link is followed (so that writing replaces the link's target, not
// the link), and anything but a regular file or nothing at all is refused.
std::string SettingsFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return path;
  std::string file = path;
  if (S_ISLNK(st.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
      throw SettingsError("settings file " + path + " is a link to nothing usable (" +
                          std::strerror(errno) + "); it is left untouched");
    file = real;
    std::free(real);
    if (::stat(file.c_str(), &st) != 0)
      return file;
  }
  if (const std::string what = NotAFileText(st.st_mode); !what.empty())
    throw SettingsError("settings file " + path + " is " + what +
                        ", not a regular file; it is left untouched");
  return file;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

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
      error += " (" + what.substr(colon + 2) + ")";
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

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::string path, FileOps& ops)
    : path_(path.empty() ? std::move(path) : SettingsFile(path)), ops_(&ops) {
  if (!path_.empty())
    Load();
}

std::string SettingsStore::DefaultPath() {
  // Relative XDG paths are invalid and are ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/')
    return std::string(xdg) + "/spinduel/settings.json";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::string(home) + "/.local/share/spinduel/settings.json";
  }
  return {};
}

SettingsStore& SettingsStore::Current() {
  static SettingsStore memory;
  return g_current != nullptr ? *g_current : memory;
}

SettingsStore* SettingsStore::SetCurrent(SettingsStore* store) {
  return std::exchange(g_current, store);
}

int SettingsStore::GetInt(std::string_view key, int fallback) const {
  const auto it = values_.find(key);
  return it != values_.end() ? it->second : fallback;
}

void SettingsStore::SetInt(std::string_view key, int value) {
  const auto it = values_.find(key);
  if (it != values_.end() && it->second == value)
    return;
  values_.insert_or_assign(std::string(key), value);
  dirty_ = true;
}

bool SettingsStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end())
    return;
  values_.erase(it);
  dirty_ = true;
}

void SettingsStore::DeleteAll() {
  if (values_.empty())
    return;
  values_.clear();
  dirty_ = true;
}

void SettingsStore::Load() {
  std::string text;
  const int err = ops_->ReadFile(path_, kMaxFileSize, text);
  if (err == ENOENT)
    return;
  // Checked before the read too; this catches a swap in between.
  if (err == EISDIR || err == EINVAL)
    throw SettingsError("settings file " + path_ + " is not a regular file; it is left untouched");
  if (err != 0) {
    SetAside("cannot be read: " + ReadErrorText(err));
    return;
  }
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
  values_ = std::move(reader.kept);
  if (!reader.broken())
    return;
  for (const auto& [key, why] : reader.invalid) {
    Log::Warning("settings: key \"" + key + "\" in " + path_ + " is dropped (" + why +
                 "); it falls back to its default");
  }
  SetAside(reader.error.empty() ? "it has invalid keys" : reader.error);
}

bool SettingsStore::SetAside(const std::string& reason) {
  const std::string base = path_ + ".corrupt-" + UtcStamp();
  std::string name = base;
  int err = 0;
  for (int attempt = 2; attempt < 1000; ++attempt) {
    err = ops_->RenameNoReplace(path_, name);
    if (err != EEXIST)
      break;
    name = base + "-" + std::to_string(attempt);
  }
  if (err != 0) {
    // Never write over a file that may hold the player's progress.
    blocked_ = true;
    Log::Error("settings: " + path_ + " could not be read whole (" + reason +
               ") and could not be kept aside (" + std::strerror(err) +
               "); settings will not be saved this run");
    return false;
  }
  corruptCopy_ = name;
  // The valid keys are only in memory now: the next flush writes them.
  dirty_ = true;
  Log::Warning("settings: " + path_ + " could not be read whole (" + reason + "); kept it as " +
               name);
  return true;
}

bool SettingsStore::Flush() {
  if (ops_ == nullptr || path_.empty()) {
    dirty_ = false;
    return true;
  }
  if (blocked_) {
    Log::Error("settings: not saving " + path_ + ": the unreadable file there is left untouched");
    return false;
  }
  if (!dirty_)
    return true;

  const auto fail = [&](const char* step, int err) {
    Log::Error("settings: could not save " + path_ + " (" + step + ": " + std::strerror(err) +
               "); the previous file is kept");
    return false;
  };

  const std::string dir = ParentDir(path_);
  if (int err = ops_->MakeDirs(dir); err != 0)
    return fail("create folder", err);

  Json object = Json::object();
  for (const auto& [key, value] : values_)
    object[key] = value;
  const std::string text = object.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

  // A unique temporary name: two running games must not write into each other's file.
  std::string temp;
  int fd = -1;
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    temp = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(flushCount_++);
    err = ops_->OpenTemp(temp, fd);
  }
  if (err != 0)
    return fail(FileOps::StepName(FileOps::Step::OpenTemp), err);

  const auto discard = [&](FileOps::Step step, int stepErr, bool open) {
    if (open)
      ops_->Close(fd);
    ops_->Remove(temp);
    return fail(FileOps::StepName(step), stepErr);
  };
  if (err = ops_->Write(fd, text); err != 0)
    return discard(FileOps::Step::Write, err, true);
  if (err = ops_->SyncFile(fd); err != 0)
    return discard(FileOps::Step::SyncFile, err, true);
  if (err = ops_->Close(fd); err != 0)
    return discard(FileOps::Step::Close, err, false);
  if (err = ops_->Rename(temp, path_); err != 0)
    return discard(FileOps::Step::Rename, err, false);
  if (err = ops_->SyncDir(dir); err != 0) {
    // The new file is in place but may not survive a power cut; a later flush syncs again.
    Log::Error("settings: saved " + path_ + " but could not sync its folder (" +
               std::strerror(err) + ")");
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
