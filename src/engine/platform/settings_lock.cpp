#include "engine/platform/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/settings_error.h"

namespace engine {

int LockSettings(FileOps& ops, const std::string& file) {
  const std::string lockPath = file + ".lock";
  // The game plays on what it reads, writing nothing, and says so once.
  const auto readOnly = [&](int err) {
    Log::Warning("settings", "cannot lock " + lockPath + " (" + std::strerror(err) +
                                 "): the game plays, but nothing will be saved this run");
    return -1;
  };
  if (int err = ops.MakeDirs(ParentDir(file)); err != 0)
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
      throw SettingsError("settings file " + file +
                          " is in use by another running Spin Duel; close that one first");
    throw SettingsError("settings lock " + lockPath + " cannot be taken (" + std::strerror(err) +
                        ")");
  }
  return fd;
}

}  // namespace engine
