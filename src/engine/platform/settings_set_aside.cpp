#include "engine/platform/settings_set_aside.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/log.h"
#include "engine/platform/settings_replace.h"

namespace engine {
namespace {

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

}  // namespace

SetAsideResult SetAsideBrokenFile(FileOps& ops, const std::string& file, unsigned& count,
                                  const std::string& text, const std::string& reason) {
  // The keys still good are written first and put in place of the broken file in one rename, so
  // no moment exists (a kill, an early exit) where the path holds neither the broken file nor
  // the keys recovered from it.
  SetAsideResult result;
  const auto refuse = [&](const std::string& why) {
    // Never write over a file that may hold the player's progress.
    result.blocked = true;
    Log::Error("settings", file + " could not be read whole (" + reason +
                               ") and could not be kept aside (" + why +
                               "); settings will not be saved this run");
    return result;
  };
  std::string temp;
  FileOps::Step failed{};
  if (int err = WriteTemp(ops, file, count, text, temp, failed); err != 0)
    return refuse(std::string(FileOps::StepName(failed)) + ": " + std::strerror(err));

  const std::string base = file + ".corrupt-" + UtcStamp();
  std::string name = base;
  bool linked = true;
  int err = 0;
  for (int attempt = 2; attempt < 1000; ++attempt) {
    err = linked ? ops.LinkNoReplace(file, name) : ops.RenameNoReplace(file, name);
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
    ops.Remove(temp);
    return refuse(std::strerror(err));
  }
  result.copy = name;
  Log::Warning("settings", file + " could not be read whole (" + reason + "); kept it as " + name);
  if (err = ops.Rename(temp, file); err != 0) {
    ops.Remove(temp);
    // The broken file is still at its path (or, moved, no longer in the way): a flush retries.
    result.dirty = true;
    Log::Error("settings",
               "could not save the keys recovered from " + file + " (" + std::strerror(err) + ")");
    return result;
  }
  if (err = ops.SyncDir(ParentDir(file)); err != 0)
    Log::Error("settings",
               "saved " + file + " but could not sync its folder (" + std::strerror(err) + ")");
  return result;
}

}  // namespace engine
