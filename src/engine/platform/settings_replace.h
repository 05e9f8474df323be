#pragma once

#include <string>

#include "engine/platform/file_ops.h"

namespace engine {

// How a replace of the settings file ended: 0, or the error and the step it failed at.
struct ReplaceResult {
  int err = 0;
  const char* step = nullptr;   // the failed step
  bool folderSyncOnly = false;  // the new file is in place, its folder not synced
};

// Writes `text` to a new temporary file beside `file` ("<file>.tmp-<pid>-<n>", n taken from
// `count`), synced and closed; on error returns it with the step that failed, having removed the
// file.
int WriteTemp(FileOps& ops, const std::string& file, unsigned& count, const std::string& text,
              std::string& temp, FileOps::Step& failed);

// Puts `text` in place of `file`: temporary file, rename, folder sync, so that a crash leaves the
// old file or the new one, never a torn one. Touches only the file system and `count`, so it may
// run on a worker.
ReplaceResult ReplaceSettings(FileOps& ops, const std::string& file, unsigned& count,
                              const std::string& text);

}  // namespace engine
