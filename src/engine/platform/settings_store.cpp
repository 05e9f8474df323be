#include "engine/platform/settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/message_text.h"
#include "engine/platform/sleeping_worker.h"
#include "engine/platform/xdg_path.h"

namespace engine {
namespace {

using Json = nlohmann::json;

SettingsStore* g_current = nullptr;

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
  }
  if (const std::string what = NotARegularFile(file); !what.empty())
    throw SettingsError("settings file " + path + " is " + what +
                        ", not a regular file; it is left untouched");
  return file;
}

// "settings.json.tmp-<pid>-<n>" beside `file`: the pid, or 0 when `name` is not one of ours.
pid_t TempOwner(const std::string& file, const std::string& name) {
  const std::string prefix = file.substr(file.find_last_of('/') + 1) + ".tmp-";
  if (name.rfind(prefix, 0) != 0)
    return 0;
  const std::string rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() ||
      rest.find_first_not_of("0123456789-") != std::string::npos ||
      rest.find('-', dash + 1) != std::string::npos || dash > 9)
    return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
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

// What a settings file held: the error of its read (ENOENT for a missing file), or its valid
// keys, and why it is not whole when it is not.
struct SettingsRead {
  int err = 0;
  std::map<std::string, int32_t, std::less<>> kept;
  std::string error;  // the file's syntax error, if any
  bool broken = false;
};

// Reads the file at `path` (the file itself, links already followed); invalid keys are logged as
// dropped.
SettingsRead ReadSettings(FileOps& ops, const std::string& path) {
  SettingsRead read;
  std::string text;
  read.err = ops.ReadFile(path, SettingsStore::kMaxFileSize, text);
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

}  // namespace

// One write at a time, handed over under a lock; the thread sleeps between them.
class SettingsStore::Writer {
 public:
  // Seeded with the values loaded, so that the first hand-over (a win's) reuses their nodes.
  Writer(SettingsStore& store, const Values& values, bool onWorker)
      : store_(store), next_(values), worker_(onWorker, [this](std::unique_lock<std::mutex>& lock) {
          writing_.swap(next_);
          lock.unlock();
          const WriteResult result = store_.WriteFile(TextOf(writing_));
          lock.lock();
          result_ = result;
        }) {}
  // The values are copied into the writer's own map, whose nodes a later write reuses, and not
  // turned into text: the caller's frame pays the least. The thread starts on them at once;
  // without one they are written here.
  void Write(const Values& values) {
    if (!worker_.onThread()) {
      writing_ = values;
      result_ = store_.WriteFile(TextOf(writing_));
      return;
    }
    {
      std::lock_guard lock(worker_.mutex());
      next_ = values;
      result_.reset();
    }
    worker_.Wake();
  }
  WriteResult Wait() {
    std::unique_lock lock(worker_.mutex());
    worker_.wake().wait(lock, [this] { return result_.has_value(); });
    return *result_;
  }
  // The values of the last write, once Wait() has returned, until the next Write().
  const Values& written() const { return writing_; }

 private:
  SettingsStore& store_;
  Values next_;     // handed over, waiting for its write
  Values writing_;  // the thread's own
  std::optional<WriteResult> result_;
  SleepingWorker worker_;  // last: its thread starts once the rest is set up, and ends first
};

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::string path, FileOps& ops, bool lockForRun, bool onWorker)
    : path_(path.empty() ? std::move(path) : SettingsFile(path)), ops_(&ops) {
  if (path_.empty())
    return;
  if (lockForRun)
    Lock();
  Load();
  stored_ = values_;
  writer_ = std::make_unique<Writer>(*this, values_, onWorker);
}

std::string SettingsStore::DefaultPath() {
  return XdgPath("XDG_DATA_HOME", "/.local/share", "settings.json");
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

int SettingsStore::StoredInt(std::string_view key, int fallback) const {
  if (path_.empty())
    return GetInt(key, fallback);
  const auto it = stored_.find(key);
  return it != stored_.end() ? it->second : fallback;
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
  if (readOnly_) {
    values_ = ReadStored(path_, *ops_);
    return;
  }
  SettingsRead read = ReadSettings(*ops_, path_);
  if (read.err == ENOENT)
    return;
  if (read.err != 0) {
    SetAside("cannot be read: " + FileErrorText(path_, read.err, kMaxFileSize));
    return;
  }
  values_ = std::move(read.kept);
  if (read.broken)
    SetAside(read.error.empty() ? "it has invalid keys" : read.error);
}

std::map<std::string, int32_t, std::less<>> SettingsStore::ReadStored(const std::string& path,
                                                                      FileOps& ops) {
  if (path.empty())
    return {};
  const std::string file = SettingsFile(path);
  SettingsRead read = ReadSettings(ops, file);
  if (read.err != 0 && read.err != ENOENT) {
    Log::Warning("settings", file +
                                 " cannot be read: " + FileErrorText(file, read.err, kMaxFileSize) +
                                 "; starting from the defaults");
  } else if (!read.error.empty()) {
    Log::Warning("settings",
                 file + " is not read whole (" + read.error +
                     "); the keys before the fault are kept, the file is left as it is");
  }
  return std::move(read.kept);
}

std::string SettingsStore::TextOf(const Values& values) {
  Json object = Json::object();
  for (const auto& [key, value] : values)
    object[key] = value;
  return object.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

int SettingsStore::WriteTemp(const std::string& text, std::string& temp, FileOps::Step& failed) {
  const std::string dir = ParentDir(path_);
  failed = FileOps::Step::OpenTemp;
  if (int err = ops_->MakeDirs(dir); err != 0)
    return err;
  // A unique temporary name: two running games must not write into each other's file.
  int fd = -1;
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    temp = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(flushCount_++);
    err = ops_->OpenTemp(temp, fd);
  }
  if (err != 0)
    return err;
  failed = FileOps::Step::Write;
  err = ops_->Write(fd, text);
  if (err == 0) {
    failed = FileOps::Step::SyncFile;
    err = ops_->SyncFile(fd);
  }
  if (err != 0) {
    ops_->Close(fd);
  } else {
    failed = FileOps::Step::Close;
    err = ops_->Close(fd);
  }
  if (err != 0)
    ops_->Remove(temp);
  return err;
}

bool SettingsStore::SetAside(const std::string& reason) {
  // The keys still good are written first and put in place of the broken file in one rename, so
  // no moment exists (a kill, an early exit) where the path holds neither the broken file nor
  // the keys recovered from it.
  const auto refuse = [&](const std::string& why) {
    // Never write over a file that may hold the player's progress.
    blocked_ = true;
    Log::Error("settings", "" + path_ + " could not be read whole (" + reason +
                               ") and could not be kept aside (" + why +
                               "); settings will not be saved this run");
    return false;
  };
  std::string temp;
  FileOps::Step failed{};
  if (int err = WriteTemp(Text(), temp, failed); err != 0)
    return refuse(std::string(FileOps::StepName(failed)) + ": " + std::strerror(err));

  const std::string base = path_ + ".corrupt-" + UtcStamp();
  std::string name = base;
  bool linked = true;
  int err = 0;
  for (int attempt = 2; attempt < 1000; ++attempt) {
    err = linked ? ops_->LinkNoReplace(path_, name) : ops_->RenameNoReplace(path_, name);
    if (linked && (err == EPERM || err == EXDEV || err == ENOTSUP || err == EMLINK)) {
      // No hard links here: move it aside, then put the recovered keys in its place at once.
      linked = false;
      --attempt;
      continue;
    }
    if (err != EEXIST)
      break;
    name = base + "-" + std::to_string(attempt);
  }
  if (err != 0) {
    ops_->Remove(temp);
    return refuse(std::strerror(err));
  }
  corruptCopy_ = name;
  Log::Warning("settings",
               "" + path_ + " could not be read whole (" + reason + "); kept it as " + name);
  if (err = ops_->Rename(temp, path_); err != 0) {
    ops_->Remove(temp);
    // The broken file is still at its path (or, moved, no longer in the way): a flush retries.
    dirty_ = true;
    Log::Error("settings",
               "could not save the keys recovered from " + path_ + " (" + std::strerror(err) + ")");
    return true;
  }
  if (err = ops_->SyncDir(ParentDir(path_)); err != 0)
    Log::Error("settings",
               "saved " + path_ + " but could not sync its folder (" + std::strerror(err) + ")");
  return true;
}

bool SettingsStore::Flush() {
  const bool earlier = WaitForFlush();
  if (ops_ == nullptr || path_.empty()) {
    dirty_ = false;
    return true;
  }
  if (readOnly_)
    return false;  // said once, at the start
  if (blocked_) {
    Log::Error("settings", "not saving " + path_ + ": the unreadable file there is left untouched");
    return false;
  }
  if (!dirty_)
    return earlier;
  const WriteResult result = WriteFile(Text());
  if (result.err == 0)
    dirty_ = false;
  if (result.err == 0 || result.folderSyncOnly)
    stored_ = values_;
  return Report(result);
}

void SettingsStore::FlushInBackground() {
  WaitForFlush();
  if (ops_ == nullptr || path_.empty() || readOnly_ || blocked_ || !dirty_) {
    Flush();  // nothing to write, or a refusal to log
    return;
  }
  // A change made while the worker writes makes the store dirty again.
  dirty_ = false;
  pending_ = true;
  writer_->Write(values_);
}

bool SettingsStore::WaitForFlush() {
  if (!pending_)
    return true;
  pending_ = false;
  const WriteResult result = writer_->Wait();
  if (result.err != 0)
    dirty_ = true;
  if (result.err == 0 || result.folderSyncOnly)
    stored_ = writer_->written();
  return Report(result);
}

SettingsStore::WriteResult SettingsStore::WriteFile(const std::string& text) {
  std::string temp;
  FileOps::Step failed{};
  if (int err = WriteTemp(text, temp, failed); err != 0) {
    return {err,
            failed == FileOps::Step::OpenTemp && temp.empty() ? "create folder"
                                                              : FileOps::StepName(failed),
            false};
  }
  if (int err = ops_->Rename(temp, path_); err != 0) {
    ops_->Remove(temp);
    return {err, FileOps::StepName(FileOps::Step::Rename), false};
  }
  if (int err = ops_->SyncDir(ParentDir(path_)); err != 0)
    return {err, "sync folder", true};
  return {};
}

bool SettingsStore::Report(const WriteResult& result) const {
  if (result.err == 0)
    return true;
  if (result.folderSyncOnly) {
    // The new file is in place but may not survive a power cut; a later flush syncs again.
    Log::Error("settings", "saved " + path_ + " but could not sync its folder (" +
                               std::strerror(result.err) + ")");
  } else {
    Log::Error("settings", "could not save " + path_ + " (" + result.step + ": " +
                               std::strerror(result.err) + "); the previous file is kept");
  }
  return false;
}

void SettingsStore::Lock() {
  const std::string lockPath = path_ + ".lock";
  // Where the lock cannot be made nothing can be saved either (a read-only folder, a full
  // disk): the game plays on what it reads, writing nothing, and says so once.
  const auto readOnly = [&](int err) {
    readOnly_ = true;
    Log::Warning("settings", "cannot lock " + lockPath + " (" + std::strerror(err) +
                                 "): the game plays, but nothing will be saved this run");
  };
  if (int err = ops_->MakeDirs(ParentDir(path_)); err != 0)
    return readOnly(err);
  // A link is not followed, not even to create its target: the lock is our own file beside the
  // settings, and a dangling link there must not make a file wherever it points.
  const int fd =
      ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0 && errno != ELOOP)
    return readOnly(errno);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const char* what = fd >= 0 ? "not a regular file" : "a symbolic link, which is not followed";
    if (fd >= 0)
      ::close(fd);
    throw SettingsError("settings lock " + lockPath + " cannot be used (" + what +
                        "); it is left untouched");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      throw SettingsError("settings file " + path_ +
                          " is in use by another running Spin Duel; close that one first");
    throw SettingsError("settings lock " + lockPath + " cannot be taken (" + std::strerror(err) +
                        ")");
  }
  lockFd_ = fd;
  RemoveStaleTemps();
}

void SettingsStore::RemoveStaleTemps() {
  // With the lock held no other game writes here: a temporary file of a process that is gone
  // was left by a kill in the middle of a save.
  const std::string dir = ParentDir(path_);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr)
    return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    const pid_t owner = TempOwner(path_, name);
    if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
      stale.push_back(dir + "/" + name);
  }
  ::closedir(d);
  for (const std::string& file : stale) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ops_->Remove(file) == 0)
      Log::Info("settings", "removed " + file + ", left by a save that was cut short");
  }
}

SettingsStore::~SettingsStore() {
  WaitForFlush();
  writer_.reset();
  if (lockFd_ >= 0)
    ::close(lockFd_);
}

}  // namespace engine
