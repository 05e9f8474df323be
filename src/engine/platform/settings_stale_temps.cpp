#include "engine/platform/settings_stale_temps.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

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

}  // namespace

void RemoveStaleTemps(FileOps& ops, const std::string& file) {
  // With the lock held no other game writes here: a temporary file of a process that is gone
  // was left by a kill in the middle of a save.
  const std::string dir = ParentDir(file);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr)
    return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    const pid_t owner = TempOwner(file, name);
    if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
      stale.push_back(dir + "/" + name);
  }
  ::closedir(d);
  for (const std::string& temp : stale) {
    struct stat st {};
    if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ops.Remove(temp) == 0)
      Log::Info("settings", "removed " + temp + ", left by a save that was cut short");
  }
}

}  // namespace engine
