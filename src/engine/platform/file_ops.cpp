#include "engine/platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

int FileOps::OpenForRead(const std::string& path, int& fd, std::size_t* size) {
  // Non-blocking so that a FIFO at the path cannot hang the game.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return errno;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  if (err != 0) {
    ::close(fd);
    fd = -1;
  } else if (size != nullptr) {
    *size = static_cast<std::size_t>(st.st_size);
  }
  return err;
}

int FileOps::ReadFile(const std::string& path, std::size_t limit, std::string& out) {
  out.clear();
  int fd = -1;
  std::size_t size = 0;
  int err = OpenForRead(path, fd, &size);
  if (err != 0)
    return err;
  if (size > limit)
    err = EFBIG;
  // Read straight into the string, sized for the whole file and a byte more, so that one read
  // takes it all and the next sees its end; a file that grows meanwhile is read on.
  std::size_t used = 0;
  if (err == 0)
    out.resize(size + 1);
  while (err == 0) {
    if (used == out.size())
      out.resize(out.size() * 2);
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      err = errno;
    } else if (n == 0) {
      break;
    } else if (used + static_cast<std::size_t>(n) > limit) {
      err = EFBIG;  // grew while being read
    } else {
      used += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  out.resize(err == 0 ? used : 0);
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

int FileOps::LinkNoReplace(const std::string& from, const std::string& to) {
  return ::link(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

int FileOps::OpenForWrite(const std::string& path, bool append, int& fd) {
  // Non-blocking: opening a FIFO without a reader fails at once instead of waiting for one.
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0),
              0644);
  if (fd < 0)
    return errno;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  // Emptied only once known to be a plain file, so a device or pipe is never truncated.
  else if (!append && ::ftruncate(fd, 0) != 0)
    err = errno;
  if (err != 0) {
    ::close(fd);
    fd = -1;
  }
  return err;
}

int FileOps::WriteFile(const std::string& path, std::string_view data) {
  int fd = -1;
  if (int err = OpenForWrite(path, false, fd); err != 0)
    return err;
  const int err = Write(fd, data);
  const int closeErr = Close(fd);
  return err != 0 ? err : closeErr;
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

std::string NotARegularFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
    return "";
  if (S_ISDIR(st.st_mode))
    return "a directory";
  if (S_ISFIFO(st.st_mode))
    return "a named pipe";
  if (S_ISSOCK(st.st_mode))
    return "a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    return "a device";
  return "not a regular file";
}

std::string FileErrorText(const std::string& path, int err, std::size_t limit) {
  if (err == EFBIG && limit > 0) {
    const std::size_t mib = limit >> 20;
    return "is larger than " + (mib > 0 && (limit & ((1u << 20) - 1)) == 0
                                    ? std::to_string(mib) + " MiB"
                                    : std::to_string(limit) + " bytes");
  }
  if (err == EISDIR || err == EINVAL) {
    std::string what = NotARegularFile(path);
    if (what.empty())
      what = err == EISDIR ? "a directory" : "not a regular file";
    return "is " + what + (what.rfind("not ", 0) == 0 ? "" : ", not a regular file");
  }
  return std::strerror(err);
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
