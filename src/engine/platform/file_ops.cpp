#include "engine/platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace engine {

const char* FileOps::StepName(Step step) {
  switch (step) {
    case Step::OpenTemp:
      return "open temporary file";
    case Step::Write:
      return "write";
    case Step::SyncFile:
      return "sync file";
    case Step::Close:
      return "close";
    case Step::Rename:
      return "rename";
    case Step::SyncDir:
      return "sync folder";
  }
  return "?";
}

FileOps& FileOps::Posix() {
  static FileOps ops;
  return ops;
}

int FileOps::OpenTemp(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  return fd < 0 ? errno : 0;
}

int FileOps::Write(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (n == 0)
      return EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int FileOps::SyncFile(int fd) {
  return ::fsync(fd) != 0 ? errno : 0;
}

int FileOps::Close(int fd) {
  // Linux releases the descriptor even when close fails, so it is never retried.
  return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

int FileOps::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

int FileOps::SyncDir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  int err = ::fsync(fd) != 0 ? errno : 0;
  // Some file systems cannot sync a folder; the rename is then as durable as they allow.
  if (err == EINVAL)
    err = 0;
  ::close(fd);
  return err;
}

int FileOps::ReadFile(const std::string& path, std::size_t limit, std::string& out) {
  out.clear();
  // Non-blocking so that a FIFO at the path cannot hang the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return errno;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
  } else if (static_cast<unsigned long long>(st.st_size) > limit) {
    err = EFBIG;
  }
  char buffer[8192];
  while (err == 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      err = errno;
    } else if (n == 0) {
      break;
    } else if (out.size() + static_cast<std::size_t>(n) > limit) {
      err = EFBIG;  // grew while being read
    } else {
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (err != 0)
    out.clear();
  return err;
}

int FileOps::RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
  // The file system cannot refuse to replace; check first instead.
  if (Exists(to))
    return EEXIST;
  return Rename(from, to);
}

int FileOps::Remove(const std::string& path) {
  return ::unlink(path.c_str()) != 0 ? errno : 0;
}

int FileOps::MakeDirs(const std::string& dir, unsigned mode) {
  if (dir.empty())
    return 0;
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = dir.find('/', pos + 1);
    partial = dir.substr(0, pos);
    if (partial.empty() || partial == "/")
      continue;
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
      return errno;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0)
    return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool FileOps::Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string ParentDir(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

}  // namespace engine
