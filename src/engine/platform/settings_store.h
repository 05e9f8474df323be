#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/file_ops.h"
#include "engine/platform/settings_error.h"

namespace engine {

struct ReplaceResult;
class SettingsFlushWorker;

// The player's persistent settings: 32-bit integers by key, kept in a JSON object
// ({"haptic": 1, "level": 8}). Changes live in memory until Flush(), which replaces the file
// atomically (temporary file, sync, rename, sync folder), so a crash leaves the old file or the
// new one, never a torn one.
//
// A file that cannot be read whole is kept aside as "<file>.corrupt-<UTC time>" and never
// touched again; the keys in it that are still valid integers are kept and written in its place
// at once, every other key logs one warning and reads as absent, and the game starts. Only a
// regular file is ever set aside or replaced; a symbolic link is followed, and its target is the
// file read and replaced.
class SettingsStore {
 public:
  // Settings files are a few bytes; anything bigger is not ours.
  static constexpr std::size_t kMaxFileSize = 1 << 20;

  // In memory only: reads nothing, Flush() writes nothing.
  SettingsStore();
  // Reads `path` now (a missing file is an empty store). `ops` must outlive the store. Throws
  // SettingsError, having touched nothing, when the path is not a regular file.
  //
  // With `lockForRun`, first takes an advisory lock ("<file>.lock" beside the file) held for as
  // long as the store lives, so that a second running game cannot make the stored level go
  // backwards, and removes the temporary files of saves cut short by a kill. Throws
  // SettingsError, naming the file, when another process holds the lock. Where the lock cannot
  // be made (a read-only folder), the store is read-only: it reads the file as ReadStored()
  // does, warns once, and every Flush() is false, writing nothing.
  //
  // Without `onWorker` the background writes are made on the caller's thread when they are
  // started: a run with no frame to keep smooth (headless) starts no thread and waits for none.
  explicit SettingsStore(std::string path, FileOps& ops = FileOps::Posix(), bool lockForRun = false,
                         bool onWorker = true);

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The valid keys of the settings file at `path` as it is now, for a run that must leave the
  // player's file alone: nothing is written, locked, set aside or removed, whatever the file
  // holds (a broken one gives the keys still valid, with warnings in the log). Since every save
  // replaces the file in one rename, a read while a running game saves sees the old file or the
  // new one. A missing file or an empty path gives no keys. Throws SettingsError, as the
  // constructor does, when the path is not a regular file.
  static std::map<std::string, int32_t, std::less<>> ReadStored(const std::string& path,
                                                                FileOps& ops = FileOps::Posix());

  // $XDG_DATA_HOME/spinduel/settings.json, or ~/.local/share/spinduel/settings.json when
  // XDG_DATA_HOME is unset (or not absolute); "" when neither it nor HOME is usable.
  static std::string DefaultPath();

  // The store the game reads: the one given to SetCurrent, else the run's own in-memory store
  // (so that tests never touch the player's file by accident).
  static SettingsStore& Current();
  // Does not take ownership; nullptr goes back to the in-memory store. Returns the previous one.
  static SettingsStore* SetCurrent(SettingsStore* store);

  int GetInt(std::string_view key, int fallback = 0) const;
  // The value as the settings file holds it, as far as this store knows: what it read, then
  // what each whole write put there; for a store in memory only, the value in memory. After a
  // failed flush this is what the next start reads, not what this run changed.
  int StoredInt(std::string_view key, int fallback = 0) const;
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the settings if anything changed since the last load or flush. Returns false, with
  // an error in the log, when the file could not be written; the file on disk is then the old
  // one (or, if only the final folder sync failed, the new one).
  bool Flush();
  // The same write on a worker thread, for a moment that must not stall (a won duel's frame):
  // the settings as they are now are handed to the worker, which starts on them at once, while
  // the game goes on; without a worker they are written here, now. Flush(), WaitForFlush(), the
  // next FlushInBackground() and the destructor wait for it first, so writes never overlap and
  // none is lost at a clean exit. A failed write leaves the store dirty.
  void FlushInBackground();
  // Waits for the write FlushInBackground() started, if any; false when it failed (logged here,
  // on the caller's thread).
  bool WaitForFlush();

  // The file read and written: the given path, or the target of the link at it.
  const std::string& path() const { return path_; }
  bool dirty() const { return dirty_; }
  // Where a broken file was kept aside at load; empty when the file was fine or missing.
  const std::string& corruptCopy() const { return corruptCopy_; }
  const std::map<std::string, int32_t, std::less<>>& values() const { return values_; }

 private:
  void Load();
  // Keeps the file aside, as it could not be read whole for `reason`.
  void SetAside(const std::string& reason);
  using Values = std::map<std::string, int32_t, std::less<>>;
  std::string Text() const { return TextOf(values_); }
  static std::string TextOf(const Values& values);
  // Puts `values` in place of the file; touches only the file system and flushCount_, so it may
  // run on the worker.
  ReplaceResult WriteFile(const Values& values);
  // Logs a failed write; true for a whole one.
  bool Report(const ReplaceResult& result) const;

  std::string path_;
  FileOps* ops_ = nullptr;
  Values values_;
  Values stored_;  // what the file holds, for StoredInt
  std::string corruptCopy_;
  bool dirty_ = false;
  // A broken file that could not be moved aside is never written over.
  bool blocked_ = false;
  // No lock could be made: nothing is written.
  bool readOnly_ = false;
  unsigned flushCount_ = 0;
  int lockFd_ = -1;
  // The thread of FlushInBackground(), started with a store that has a file, so that a won
  // duel's frame only hands it the text.
  std::unique_ptr<SettingsFlushWorker> writer_;
  bool pending_ = false;  // a write handed to the worker, not yet waited for
};

}  // namespace engine
