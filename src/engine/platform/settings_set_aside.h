#pragma once

#include <string>

#include "engine/platform/file_ops.h"

namespace engine {

// What keeping a broken settings file aside came to.
struct SetAsideResult {
  std::string copy;      // where the broken file is kept; empty when it could not be kept
  bool blocked = false;  // it could not be kept aside, so it must never be written over
  bool dirty = false;    // kept aside, but the keys recovered from it are not yet in its place
};

// Keeps the settings file that could not be read whole (`reason` says why) as
// "<file>.corrupt-<UTC time>", never touched again, and puts `text`, the keys still good, in its
// place; every outcome is logged.
SetAsideResult SetAsideBrokenFile(FileOps& ops, const std::string& file, unsigned& count,
                                  const std::string& text, const std::string& reason);

}  // namespace engine
