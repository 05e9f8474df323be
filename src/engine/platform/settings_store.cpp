#include "engine/platform/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/platform/settings_flush_worker.h"
#include "engine/platform/settings_lock.h"
#include "engine/platform/settings_reader.h"
#include "engine/platform/settings_replace.h"
#include "engine/platform/settings_set_aside.h"
#include "engine/platform/settings_stale_temps.h"
#include "engine/platform/xdg_path.h"

namespace engine {
namespace {

using Json = nlohmann::json;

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

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::string path, FileOps& ops, bool lockForRun, bool onWorker)
    : path_(path.empty() ? std::move(path) : SettingsFile(path)), ops_(&ops) {
  if (path_.empty())
    return;
  if (lockForRun) {
    lockFd_ = LockSettings(*ops_, path_);
    readOnly_ = lockFd_ < 0;
    if (!readOnly_)
      RemoveStaleTemps(*ops_, path_);
  }
  Load();
  stored_ = values_;
  writer_ = std::make_unique<SettingsFlushWorker>(
      values_, onWorker, [this](const Values& values) { return WriteFile(values); });
}

std::string SettingsStore::DefaultPath() {
  return XdgPath("XDG_DATA_HOME", "/.local/share", "settings.json");
}

SettingsStore& SettingsStore::Current() {
  return Context::Current().Get<SettingsStore>();
}

SettingsStore* SettingsStore::SetCurrent(SettingsStore* store) {
  return Context::Current().Use<SettingsStore>(store);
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
  SettingsRead read = ReadSettings(*ops_, path_, kMaxFileSize);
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
  SettingsRead read = ReadSettings(ops, file, kMaxFileSize);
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

void SettingsStore::SetAside(const std::string& reason) {
  const SetAsideResult result = SetAsideBrokenFile(*ops_, path_, flushCount_, Text(), reason);
  corruptCopy_ = result.copy;
  blocked_ = result.blocked;
  if (result.dirty)
    dirty_ = true;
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
  const ReplaceResult result = WriteFile(values_);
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
  const ReplaceResult result = writer_->Wait();
  if (result.err != 0)
    dirty_ = true;
  if (result.err == 0 || result.folderSyncOnly)
    stored_ = writer_->written();
  return Report(result);
}

ReplaceResult SettingsStore::WriteFile(const Values& values) {
  return ReplaceSettings(*ops_, path_, flushCount_, TextOf(values));
}

bool SettingsStore::Report(const ReplaceResult& result) const {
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

SettingsStore::~SettingsStore() {
  WaitForFlush();
  writer_.reset();
  if (lockFd_ >= 0)
    ::close(lockFd_);
}

}  // namespace engine
