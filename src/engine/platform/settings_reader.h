#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/platform/file_ops.h"

namespace engine {

// What a settings file held: the error of its read (ENOENT for a missing file), or its valid
// keys, and why it is not whole when it is not.
struct SettingsRead {
  int err = 0;
  std::map<std::string, int32_t, std::less<>> kept;
  std::string error;  // the file's syntax error, if any
  bool broken = false;
};

// Reads the file at `path` (the file itself, links already followed) of at most `limit` bytes;
// invalid keys are logged as dropped. Throws SettingsError when the path turns out not to be a
// regular file (swapped for one since it was checked).
SettingsRead ReadSettings(FileOps& ops, const std::string& path, std::size_t limit);

}  // namespace engine
