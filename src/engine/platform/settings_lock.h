#pragma once

#include <string>

#include "engine/platform/file_ops.h"

namespace engine {

// Takes the advisory lock "<file>.lock" beside the settings file, held for as long as the
// descriptor returned stays open, so that a second running game cannot make the stored level go
// backwards. Returns -1, having warned once, where the lock cannot be made (a read-only folder, a
// full disk): nothing can be saved there either. Throws SettingsError, naming the file, when
// another process holds the lock or the lock's path is not a regular file of ours.
int LockSettings(FileOps& ops, const std::string& file);

}  // namespace engine
